#ifndef MARADUNE_ANALYZER_CONTEXT_H_
#define MARADUNE_ANALYZER_CONTEXT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "maradune/analyzer/detection.h"
#include "maradune/analyzer/nlp_engine.h"

namespace maradune::analyzer {

struct ContextParams {
  double boost = 0.35;
  double min_score = 0.4;
  std::uint64_t tokens_before = 5;
  std::uint64_t tokens_after = 0;
};

// Raises, in place, the score of each detection whose context words equal
// one of the tokens in its window (the `tokens_before` tokens that end at
// or before its start, then `tokens_after` tokens from the first one that
// starts at or after its end), or, failing that, one of the caller's
// `request_words`. Both sides are compared in full Unicode lower case.
// Detections with no context words or a score of 1.0 or more are left
// alone. A raised score is max(min_score, min(score + boost, 1.0)), 1.0 when
// the sum is not a number; an explanation, when present, records the new
// score, the gain and the word. Never adds or removes a detection. `tokens`
// must be in text order and not overlap.
void enhance_with_context(std::vector<Detection>& detections, const std::vector<Token>& tokens,
                          const std::vector<std::string>& request_words,
                          const ContextParams& params);

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_CONTEXT_H_
