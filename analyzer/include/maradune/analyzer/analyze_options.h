#ifndef MARADUNE_ANALYZER_ANALYZE_OPTIONS_H_
#define MARADUNE_ANALYZER_ANALYZE_OPTIONS_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "maradune/base/interruption.h"

namespace maradune::analyzer {

class Recognizer;

// How allow-list entries are matched against a detection's text.
enum class AllowListMode : std::uint8_t {
  kExact = 0,  // lower-cased detection text equals a lower-cased entry
  kRegex = 1,  // an entry's first match covers the whole detection text
};

// Thrown by AnalyzerEngine::analyze() when the caller's interruption check
// asks it to stop. Nothing of the abandoned call is kept. The anonymizer
// throws the same type, so a caller running both catches one.
using AnalysisInterrupted = base::Interrupted;

// How context words raise a detection's score: the engine's parameters,
// with the built-in engine's values. On a hit a score becomes
// max(min_score, min(score + boost, 1.0)); the window is the
// `tokens_before` tokens that end at or before the detection's start and
// the `tokens_after` tokens from the first that starts at or after its end.
struct ContextSettings {
  double boost = 0.35;
  double min_score = 0.4;
  std::uint64_t tokens_before = 5;
  std::uint64_t tokens_after = 0;
};

// The per-call inputs of an analysis besides text and language.
struct AnalyzeOptions {
  std::optional<double> score_threshold;  // absent: the engine's default
  std::vector<std::string> allow_list;
  std::vector<std::string> context;  // the caller's context words
  // Recognizers lent for this call only; the caller keeps ownership and
  // they must outlive the call.
  std::vector<const Recognizer*> extra_recognizers;
  std::optional<std::vector<std::string>> entities;  // absent: every supported type
  AllowListMode allow_list_mode = AllowListMode::kExact;
  // Whether the returned detections carry explanations. When false every
  // returned detection's explanation is empty and none is made or updated
  // on the way; entity types, spans and scores are the same either way.
  bool explain = true;
  // Asked on the calling thread, at most every few tens of milliseconds of
  // work and whenever that much has passed, whether to abandon the call;
  // true makes analyze() throw AnalysisInterrupted. Empty: never asked.
  std::function<bool()> interrupt_requested;
};

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_ANALYZE_OPTIONS_H_
