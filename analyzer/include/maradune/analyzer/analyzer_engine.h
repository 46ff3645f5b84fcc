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

  // An engine holding exactly `recognizers` (the registry, in the order
  // they run) and `nlp_engines`, with the built-in parameters.
  AnalyzerEngine(std::vector<std::unique_ptr<Recognizer>> recognizers,
                 std::map<std::string, std::unique_ptr<NlpEngine>> nlp_engines);

  ~AnalyzerEngine();
  // A moved-from engine holds no recognizer and no stage.
  AnalyzerEngine(AnalyzerEngine&&) noexcept;
  AnalyzerEngine& operator=(AnalyzerEngine&&) noexcept;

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

  // The registry, in the order its recognizers run.
  const std::vector<std::unique_ptr<Recognizer>>& recognizers() const { return recognizers_; }
  // "en". Every call names its language, so analyze() never reads it.
  const std::string& default_language() const { return default_language_; }
  const ContextSettings& context_settings() const { return context_; }
  // The threshold of a call whose options give none.
  double default_score_threshold() const { return default_score_threshold_; }

 private:
  // The plain path, for checking the engine against (plain_path.h).
  friend AnalyzerEngine plain_path_engine(std::vector<std::unique_ptr<Recognizer>> recognizers,
                                          std::map<std::string, std::unique_ptr<NlpEngine>> nlp_engines);
  struct Registry;

  std::vector<std::unique_ptr<Recognizer>> recognizers_;
  std::string default_language_ = "en";
  std::map<std::string, std::unique_ptr<NlpEngine>, std::less<>> nlp_engines_;
  ContextSettings context_;
  double default_score_threshold_ = 0.0;

  // What analyze() needs to know about the registry (entity types, who
  // serves which language, what the built-in kinds search for), learnt
  // once at construction. Null only in a moved-from engine.
  std::unique_ptr<const Registry> registry_;
  // Set on the plain path alone.
  bool plain_ = false;
};

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_ANALYZER_ENGINE_H_
