#include "anonymize_call.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis_options.h"
#include "arguments.h"
#include "call_shape.h"
#include "engine_work.h"
#include "errors.h"
#include "maradune/analyzer/analyzer_engine.h"
#include "maradune/anonymizer/anonymizing_engine.h"
#include "maradune/base/interruption.h"
#include "results.h"
#include "shared_engine.h"

namespace maradune::python {
namespace {

constexpr const char* kAnonymizeParameters[] = {
    "text",         "language", "operator",       "new_value",
    "masking_char", "entities", "score_threshold"};
const Signature kAnonymizeSignature{"anonymize()", kAnonymizeParameters, 1};

struct AnonymizeArguments {
  std::string_view text;
  std::string_view language;
  std::string_view operator_name;
  std::optional<std::string_view> new_value;
  std::string_view masking_char;
  std::optional<std::vector<std::string>> entities;
  std::optional<double> score_threshold;
};

bool convert_anonymize_arguments(const BoundArguments& bound, AnonymizeArguments* out) {
  return extract_text(bound, 0, &out->text) &&
         extract_text_or(bound, 1, "en", &out->language) &&
         extract_text_or(bound, 2, "replace", &out->operator_name) &&
         extract_optional_text(bound, 3, &out->new_value) &&
         extract_text_or(bound, 4, "*", &out->masking_char) &&
         extract_optional_text_list(bound, 5, &out->entities) &&
         extract_optional_number(bound, 6, &out->score_threshold);
}

anonymizer::OperatorSetting default_setting(const AnonymizeArguments& arguments) {
  anonymizer::OperatorSetting setting;
  setting.operator_name = std::string(arguments.operator_name);
  if (arguments.operator_name == "mask") {
    setting.params.emplace("masking_char",
                           anonymizer::ParamValue::string(std::string(arguments.masking_char)));
  } else if (arguments.operator_name == "replace" && arguments.new_value) {
    setting.params.emplace("new_value",
                           anonymizer::ParamValue::string(std::string(*arguments.new_value)));
  }
  return setting;
}

// The anonymizer's spans for `detections` (consumed, and released before
// this returns). An entity type is copied into its span's own inline
// storage, which every built-in type but a few fits, rather than allocated.
std::vector<anonymizer::DetectedSpan> detected_spans(std::vector<analyzer::Detection> detections) {
  std::vector<anonymizer::DetectedSpan> spans;
  spans.reserve(detections.size());
  for (const analyzer::Detection& d : detections) {
    base::interruption_point();
    spans.push_back({d.entity_type.get(), d.start, d.end, d.score});
  }
  std::vector<analyzer::Detection>().swap(detections);
  return spans;
}

// Analyzes the text with the shared default engine and rebuilds it through the
// "DEFAULT" setting, as EngineWork. A new str, or null with ValueError
// carrying the anonymizer's message. Only an AnonymizeError is the caller's
// error: what either engine throws (std::bad_alloc above all) leaves for the
// entry point's guard, which raises it as MemoryError or as an internal fault.
PyObject* anonymize_text(AnonymizeArguments arguments) {
  anonymizer::OperatorSettingMap settings;
  settings.emplace("DEFAULT", default_setting(arguments));
  // Built, the first time, with the lock released by its own means.
  const analyzer::AnalyzerEngine& analyzer = shared_engine();
  std::optional<anonymizer::Result<anonymizer::AnonymizeOutcome>> outcome;
  {
    EngineWork work(arguments.text.size());
    analyzer::AnalyzeOptions analyze_options = make_analyze_options(
        std::move(arguments.entities), arguments.score_threshold, std::nullopt, std::nullopt);
    analyze_options.interrupt_requested = work.interrupt_requested();
    std::vector<anonymizer::DetectedSpan> spans = detected_spans(
        analyzer.analyze(arguments.text, arguments.language, analyze_options));
    // Only the text is returned: the engine need not list the replacements.
    anonymizer::AnonymizeOptions anonymize_options;
    anonymize_options.record_replacements = false;
    anonymize_options.interrupt_requested = work.interrupt_requested();
    const anonymizer::AnonymizingEngine engine;
    outcome.emplace(engine.anonymize(arguments.text, std::move(spans), settings, anonymize_options));
  }
  if (!outcome->ok()) {
    const std::string& message = outcome->error().message();
    PyObject* text = PyUnicode_DecodeUTF8(message.data(),
                                          static_cast<Py_ssize_t>(message.size()), "replace");
    if (text == nullptr) return nullptr;
    PyErr_SetObject(PyExc_ValueError, text);
    Py_DECREF(text);
    return nullptr;
  }
  return output_to_str(std::move(outcome->value().text));
}

}  // namespace

PyObject* anonymize_function(PyObject*, PyObject* args, PyObject* kwargs) {
  return guarded<PyObject*>(nullptr, [&]() -> PyObject* {
    BoundArguments bound(kAnonymizeSignature);
    AnonymizeArguments arguments;
    if (!bind_arguments(args, kwargs, &bound) ||
        !convert_anonymize_arguments(bound, &arguments)) {
      return nullptr;
    }
    return anonymize_text(std::move(arguments));
  });
}

}  // namespace maradune::python
