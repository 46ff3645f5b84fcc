#ifndef MARADUNE_PYTHON_ANALYSIS_CALLS_H_
#define MARADUNE_PYTHON_ANALYSIS_CALLS_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "call_shape.h"
#include "maradune/analyzer/analyzer_engine.h"
#include "python_api.h"

namespace maradune::python {

// The converted arguments of analyze(); the views point into the call's
// bound arguments.
struct AnalyzeArguments {
  std::string_view text;
  std::size_t text_chars = 0;  // the text's length in code points
  std::string_view language;
  std::optional<std::vector<std::string>> entities;
  std::optional<double> score_threshold;
  std::optional<std::vector<std::string>> allow_list;
  std::optional<std::vector<std::string>> context;
};

extern const Signature kAnalyzeSignature;                     // analyze()
extern const Signature kAnalyzerAnalyzeSignature;             // Analyzer.analyze()
extern const Signature kSupportedEntitiesSignature;           // supported_entities()
extern const Signature kAnalyzerSupportedEntitiesSignature;  // Analyzer.supported_entities()

// Converts the bound arguments of an analyze signature, in parameter order;
// false with the first failure's exception set.
bool convert_analyze_arguments(const BoundArguments& bound, AnalyzeArguments* out);

// Converts the bound `language` of a supported_entities signature.
bool convert_language_argument(const BoundArguments& bound, std::string_view* language);

// Runs the analysis on `engine` as EngineWork and returns the new list of
// result dicts (code-point offsets), or null with an exception set.
PyObject* analyze_to_list(const analyzer::AnalyzerEngine& engine, AnalyzeArguments arguments);

// The engine's entity types for `language` as a new list of str, or null.
PyObject* supported_entities_to_list(const analyzer::AnalyzerEngine& engine,
                                     std::string_view language);

// The module functions analyze() and supported_entities(), served by the
// shared default engine. Interpreter keyword-call entry points.
PyObject* analyze_function(PyObject* self, PyObject* args, PyObject* kwargs);
PyObject* supported_entities_function(PyObject* self, PyObject* args, PyObject* kwargs);

}  // namespace maradune::python

#endif  // MARADUNE_PYTHON_ANALYSIS_CALLS_H_
