#ifndef MARADUNE_ANALYZER_TESTS_REFERENCE_ENGINE_H_
#define MARADUNE_ANALYZER_TESTS_REFERENCE_ENGINE_H_

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "default_engine.h"
#include "maradune/analyzer/analyzer_engine.h"
#include "plain_path.h"

namespace maradune::analyzer {

// The reference the engine's shortcuts are checked against: the default
// registry on the plain path (where phone candidates are parsed for every
// region in turn). The one place that builds it, for the tests and the
// fuzz targets.
inline std::unique_ptr<AnalyzerEngine> reference_engine() {
  return std::make_unique<AnalyzerEngine>(
      plain_path_engine(default_recognizers(), default_nlp_engines()));
}

// What the reference finds. Its own analyze() says all; kept for the fuzz
// targets that call it by this name.
inline std::vector<Detection> plain_analyze(const AnalyzerEngine& plain, std::string_view text,
                                            std::string_view language,
                                            const AnalyzeOptions& options) {
  return plain.analyze(text, language, options);
}

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_TESTS_REFERENCE_ENGINE_H_
