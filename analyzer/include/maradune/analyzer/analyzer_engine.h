// The analyzer: the detection engine and the recognizers it runs.
//
// Errors. Analysis has no error result: every text, well-formed UTF-8 or
// not, yields a list of detections, possibly empty, and nothing a caller
// passes is refused. What goes wrong is thrown, and none of it is a fault
// of the text: InternalFault when the engine itself is broken (a built-in
// pattern that does not compile, no language stage to run),
// AnalysisInterrupted when the caller's own interruption check asks the
// call to stop, and std::bad_alloc when memory runs out. A call that throws
// keeps nothing of its work, and the engine stays usable.

#ifndef MARADUNE_ANALYZER_ANALYZER_ENGINE_H_
#define MARADUNE_ANALYZER_ANALYZER_ENGINE_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "maradune/analyzer/analyze_options.h"
#include "maradune/analyzer/detection.h"
#include "maradune/analyzer/nlp_engine.h"
#include "maradune/analyzer/recognizer.h"

namespace maradune::analyzer {

// The detection engine: a registry of recognizers, the language-processing
// stages and the context parameters. Read-only once built: analyze() and
// supported_entities() may run on several threads at once.
class AnalyzerEngine {
 public:
  // The default engine: every built-in recognizer in registry order, the
  // built-in tokenizer under "*", and the built-in parameters. Every
  // recognizer is built anew; the compiled programs behind its patterns are
  // shared across the process. Throws InternalFault if a pattern does not
  // compile.
  AnalyzerEngine();

  // An engine holding exactly `recognizers` and `nlp_engines`, with the
  // built-in parameters.
  AnalyzerEngine(std::vector<std::unique_ptr<Recognizer>> recognizers,
                 std::map<std::string, std::unique_ptr<NlpEngine>> nlp_engines);

  AnalyzerEngine(AnalyzerEngine&&) noexcept = default;
  AnalyzerEngine& operator=(AnalyzerEngine&&) noexcept = default;

  // The scored PII spans of `text` (UTF-8), in byte offsets, ordered by
  // start ascending, then end descending; no two of them overlap. Never
  // fails for any text; ill-formed UTF-8 yields no detections. Throws
  // InternalFault only when no stage serves `language` and none is
  // registered under "*".
  std::vector<Detection> analyze(std::string_view text, std::string_view language,
                                 const AnalyzeOptions& options) const;

  // The entity types of the recognizers that serve `language`, sorted by
  // bytes, without duplicates.
  std::vector<std::string> supported_entities(std::string_view language) const;

  // The registry. What calls need to know about it is learnt once and
  // learnt again after the list is changed (members added, removed or
  // replaced by new objects); a change must not race with a call.
  std::vector<std::unique_ptr<Recognizer>> recognizers;
  std::string default_language = "en";
  std::map<std::string, std::unique_ptr<NlpEngine>, std::less<>> nlp_engines;
  double context_boost = 0.35;
  double context_min_score = 0.4;
  std::uint64_t context_tokens_before = 5;
  std::uint64_t context_tokens_after = 0;
  double default_score_threshold = 0.0;

 private:
  friend class EngineShortcuts;
  struct Plan;
  struct PlanCache;

  // What analyze() learns once about the registry (entity types, which
  // recognizers are plain pattern recognizers); rebuilt when the registry
  // is changed.
  std::shared_ptr<const Plan> plan() const;

  // Null only in a moved-from engine.
  std::shared_ptr<PlanCache> plan_cache_ = new_plan_cache();
  // Off: every recognizer runs through its own analyze() on every pattern.
  bool shortcuts_ = true;

  static std::shared_ptr<PlanCache> new_plan_cache();
};

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_ANALYZER_ENGINE_H_
