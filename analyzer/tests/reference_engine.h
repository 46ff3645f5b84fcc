#ifndef MARADUNE_ANALYZER_TESTS_REFERENCE_ENGINE_H_
#define MARADUNE_ANALYZER_TESTS_REFERENCE_ENGINE_H_

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "context.h"
#include "default_engine.h"
#include "engine_shortcuts.h"
#include "maradune/analyzer/analyzer_engine.h"
#include "phone_recognizer.h"

namespace maradune::analyzer {

// The plain path the engine's shortcuts are checked against: every
// recognizer run through its own analyze() on every pattern over the whole
// text, and phone candidates parsed for every region in turn. The one
// place that builds it, for the tests and the fuzz targets.
inline std::unique_ptr<AnalyzerEngine> reference_engine() {
  std::vector<std::unique_ptr<Recognizer>> recognizers = default_recognizers();
  for (auto& r : recognizers) {
    if (dynamic_cast<const PhoneRecognizer*>(r.get()) != nullptr) {
      r = std::make_unique<PhoneRecognizer>(PhoneTrial::kEveryRegion);
    }
  }
  auto engine = std::make_unique<AnalyzerEngine>(std::move(recognizers), default_nlp_engines());
  EngineShortcuts::set_enabled(*engine, false);
  return engine;
}

// What the plain path finds: the reference engine, with the whole-text
// token list of its stage serving the context step.
inline std::vector<Detection> plain_analyze(const AnalyzerEngine& plain, std::string_view text,
                                            std::string_view language,
                                            const AnalyzeOptions& options) {
  const ScopedWholeTextTokens whole_text;
  return plain.analyze(text, language, options);
}

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_TESTS_REFERENCE_ENGINE_H_
