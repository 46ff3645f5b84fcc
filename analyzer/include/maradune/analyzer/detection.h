#ifndef MARADUNE_ANALYZER_DETECTION_H_
#define MARADUNE_ANALYZER_DETECTION_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "maradune/analyzer/check_outcome.h"
#include "maradune/analyzer/shared.h"

namespace maradune::analyzer {

// How a detection was made. Recognizers fill it; the context step updates
// `context_word`, `score` and `context_gain` when it raises the score. The
// texts are shared with the recognizer that made the detection, not copied.
struct MatchExplanation {
  SharedString recognizer_name;
  std::optional<SharedString> pattern_name;
  std::optional<SharedString> pattern_text;  // source text of the pattern
  std::optional<SharedString> note;
  std::optional<SharedString> context_word;  // lower-cased word that raised the score
  double raw_score = 0.0;                   // score before capping and validation
  double score = 0.0;                       // score after capping, validation, context
  double context_gain = 0.0;
  CheckOutcome validation = CheckOutcome::kUndetermined;
};

// One finding of one recognizer. Offsets are byte offsets into the analysed
// UTF-8 text, half-open. Producers guarantee start <= end <= text size with
// both offsets on character boundaries. The entity type, context words and
// metadata are the producing recognizer's own, shared rather than copied;
// a detection stays valid after its recognizer is gone and holds nothing of
// the analysed text.
struct Detection {
  SharedString entity_type;
  Shared<std::vector<std::string>> context;  // the producing recognizer's context words
  // Detections made or raised alike share one explanation until one is
  // changed. Empty in every detection of an analysis asked not to explain
  // (AnalyzeOptions::explain).
  SharedOptional<MatchExplanation> explanation;
  Shared<std::map<std::string, std::string>> metadata;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  double score = 0.0;
};

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_DETECTION_H_
