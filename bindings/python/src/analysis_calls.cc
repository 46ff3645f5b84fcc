/*
 * Implements the Python module calls analyze() and supported_entities(). Each entry point binds
 * positional and keyword arguments to a Signature, converts them into string views and optional
 * lists, runs the shared engine, and builds a new Python list from the result. Conversion stops at
 * the first failing argument and returns null. analyze_to_list() runs the engine inside an
 * EngineWork scope, which also supplies the interrupt request, then reduces detections to rows,
 * raising an error instead of returning a list when a span does not fit the text.
 */
#include "analysis_calls.h"

#include <utility>

#include "analysis_options.h"
#include "arguments.h"
#include "engine_work.h"
#include "errors.h"
#include "results.h"
#include "shared_engine.h"

namespace maradune::python {
namespace {

using analyzer::AnalyzerEngine;

constexpr const char* kAnalyzeParameters[] = {"text",            "language",   "entities",
                                              "score_threshold", "allow_list", "context"};
constexpr const char* kSupportedEntitiesParameters[] = {"language"};

}  // namespace

const Signature kAnalyzeSignature{"analyze()", kAnalyzeParameters, 1};
const Signature kAnalyzerAnalyzeSignature{"Analyzer.analyze()", kAnalyzeParameters, 1};
const Signature kSupportedEntitiesSignature{"supported_entities()", kSupportedEntitiesParameters,
                                            0};
const Signature kAnalyzerSupportedEntitiesSignature{"Analyzer.supported_entities()",
                                                    kSupportedEntitiesParameters, 0};

bool convert_analyze_arguments(const BoundArguments& bound, AnalyzeArguments* out) {
  // The code-point length is read only after extract_text has accepted argument 0.
  if (!extract_text(bound, 0, &out->text)) return false;
  // The str knows its length; with it, the results of an ASCII text need no
  // walk over the text.
  out->text_chars = static_cast<std::size_t>(PyUnicode_GetLength(bound.get(0)));
  // The && chain stops at the first failed conversion, leaving that conversion's exception set;
  // language falls back to "en" when not given.
  return extract_text_or(bound, 1, "en", &out->language) &&
         extract_optional_text_list(bound, 2, &out->entities) &&
         extract_optional_number(bound, 3, &out->score_threshold) &&
         extract_optional_text_list(bound, 4, &out->allow_list) &&
         extract_optional_text_list(bound, 5, &out->context);
}

bool convert_language_argument(const BoundArguments& bound, std::string_view* language) {
  return extract_text_or(bound, 0, "en", language);
}

PyObject* analyze_to_list(const AnalyzerEngine& engine, AnalyzeArguments arguments) {
  std::vector<DetectionRow> rows;
  bool in_text = false;
  {
    // The inner block closes EngineWork before rows_to_list runs, so the result list is built only
    // after the engine work has ended.
    EngineWork work(arguments.text.size());
    // The lists are moved into the options, while text and language stay views into the bound
    // arguments and must outlive this call.
    analyzer::AnalyzeOptions options =
        make_analyze_options(std::move(arguments.entities), arguments.score_threshold,
                             std::move(arguments.allow_list), std::move(arguments.context));
    // Hands the engine the EngineWork's interrupt request for the duration of the analysis.
    options.interrupt_requested = work.interrupt_requested();
    in_text = reduce_detections(arguments.text, arguments.text_chars,
                                engine.analyze(arguments.text, arguments.language, options), &rows);
  }
  // reduce_detections reports false when a span lies outside the text or inside a character; the
  // rows are then dropped and the error raised.
  if (!in_text) {
    raise_panic("detection span lies outside the text or inside a character");
    return nullptr;
  }
  return rows_to_list(rows);
}

PyObject* supported_entities_to_list(const AnalyzerEngine& engine, std::string_view language) {
  return texts_to_list(engine.supported_entities(language));
}

PyObject* analyze_function(PyObject*, PyObject* args, PyObject* kwargs) {
  return guarded<PyObject*>(nullptr, [&]() -> PyObject* {
    BoundArguments bound(kAnalyzeSignature);
    AnalyzeArguments arguments;
    if (!bind_arguments(args, kwargs, &bound) || !convert_analyze_arguments(bound, &arguments)) {
      return nullptr;
    }
    // bound lives until the lambda returns, which keeps the views in arguments valid throughout
    // analyze_to_list.
    return analyze_to_list(shared_engine(), std::move(arguments));
  });
}

PyObject* supported_entities_function(PyObject*, PyObject* args, PyObject* kwargs) {
  return guarded<PyObject*>(nullptr, [&]() -> PyObject* {
    BoundArguments bound(kSupportedEntitiesSignature);
    std::string_view language;
    if (!bind_arguments(args, kwargs, &bound) || !convert_language_argument(bound, &language)) {
      return nullptr;
    }
    return supported_entities_to_list(shared_engine(), language);
  });
}

}  // namespace maradune::python
