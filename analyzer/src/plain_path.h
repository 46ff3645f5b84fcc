#ifndef MARADUNE_ANALYZER_PLAIN_PATH_H_
#define MARADUNE_ANALYZER_PLAIN_PATH_H_

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "maradune/analyzer/analyzer_engine.h"

namespace maradune::analyzer {

// An engine like AnalyzerEngine(recognizers, nlp_engines) that takes none
// of the shortcuts its results must never depend on: every call walks the
// registry anew, runs each recognizer through its own analyze() over the
// whole text, and lets the stage's tokens serve the context step. Its
// results are the reference for every shortcut; for tests and fuzz
// targets, never for production.
AnalyzerEngine plain_path_engine(std::vector<std::unique_ptr<Recognizer>> recognizers,
                                 std::map<std::string, std::unique_ptr<NlpEngine>> nlp_engines);

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_PLAIN_PATH_H_
