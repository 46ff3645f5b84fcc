#ifndef MARADUNE_PYTHON_ANALYSIS_RUN_H_
#define MARADUNE_PYTHON_ANALYSIS_RUN_H_

#include <string_view>
#include <vector>

#include "maradune/analyzer/analyzer_engine.h"

namespace maradune::python {

// Runs `engine`'s analysis for a call from Python. On a long text the
// interpreter lock is released while the engine works, so that other
// Python threads run; `text`, `language` and `options` must then not be
// owned by anything another thread can change or free. Pending signals are
// checked every few tens of milliseconds of engine work: when a signal
// handler raises (Ctrl-C raises KeyboardInterrupt), the analysis is
// abandoned, nothing of it is kept, and analyzer::AnalysisInterrupted is
// thrown with the handler's exception set. Requires the interpreter lock,
// and holds it again when it returns or throws.
std::vector<analyzer::Detection> run_analysis(const analyzer::AnalyzerEngine& engine,
                                              std::string_view text, std::string_view language,
                                              analyzer::AnalyzeOptions options);

}  // namespace maradune::python

#endif  // MARADUNE_PYTHON_ANALYSIS_RUN_H_
