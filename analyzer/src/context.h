#ifndef MARADUNE_ANALYZER_CONTEXT_H_
#define MARADUNE_ANALYZER_CONTEXT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "maradune/analyzer/analyze_options.h"
#include "maradune/analyzer/detection.h"
#include "maradune/analyzer/nlp_engine.h"

namespace maradune::analyzer {

// Raises, in place, the score of each detection whose context words equal
// one of the tokens in its window (the `tokens_before` tokens that end at
// or before its start, then `tokens_after` tokens from the first one that
// starts at or after its end), or, failing that, one of the caller's
// `request_words`. Both sides are compared in full Unicode lower case.
// Detections with no context words or a score of 1.0 or more are left
// alone. A raised score is max(min_score, min(score + boost, 1.0)), 1.0 when
// the sum is not a number. When `explain` is true an explanation, when
// present, records the new score, the gain and the word (detections raised
// alike from one explanation share the raised one); when false explanations
// are left untouched. Never adds or removes a detection. `tokens`
// must be in text order and not overlap. Time is linear in the detections,
// the request words and their lengths, plus a binary search per detection.
// The detections are given by pointer, none null and no two the same.
void enhance_with_context(const std::vector<Detection*>& detections,
                          const std::vector<Token>& tokens,
                          const std::vector<std::string>& request_words,
                          const ContextSettings& params, bool explain = true);
void enhance_with_context(std::vector<Detection>& detections, const std::vector<Token>& tokens,
                          const std::vector<std::string>& request_words,
                          const ContextSettings& params, bool explain = true);

// Whether enhance_with_context_in_text() serves `params`: no tokens after a
// detection, and a window small enough to keep at hand.
bool context_fits_text_scan(const ContextSettings& params);

// The same as enhance_with_context() with the tokens of DefaultNlpEngine
// over `text`, but reads only the text before each detection instead of
// tokenizing all of it. `text` must be well-formed UTF-8, every detection a
// span of it, and `params` must satisfy context_fits_text_scan().
void enhance_with_context_in_text(const std::vector<Detection*>& detections,
                                  std::string_view text,
                                  const std::vector<std::string>& request_words,
                                  const ContextSettings& params, bool explain = true);
void enhance_with_context_in_text(std::vector<Detection>& detections, std::string_view text,
                                  const std::vector<std::string>& request_words,
                                  const ContextSettings& params, bool explain = true);

// While one lives on a thread, analyses on that thread take the whole-text
// tokens of their stage even where reading before each detection would do,
// so tests can compare both ways. Nests; other threads are unaffected.
class ScopedWholeTextTokens {
 public:
  ScopedWholeTextTokens();
  ~ScopedWholeTextTokens();
  ScopedWholeTextTokens(const ScopedWholeTextTokens&) = delete;
  ScopedWholeTextTokens& operator=(const ScopedWholeTextTokens&) = delete;

  // Whether one lives on the calling thread.
  static bool active();

 private:
  bool previous_;
};

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_CONTEXT_H_
