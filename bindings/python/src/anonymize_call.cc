#include "anonymize_call.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis_options.h"
#include "analysis_run.h"
#include "arguments.h"
#include "call_shape.h"
#include "errors.h"
#include "maradune/analyzer/analyzer_engine.h"
#include "maradune/anonymizer/anonymizing_engine.h"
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

// Analyzes the text with the shared default engine and rebuilds it through the
// "DEFAULT" setting. A new str, or null with ValueError carrying the
// anonymizer's message. Only an AnonymizeError is the caller's error: what
// either engine throws (std::bad_alloc above all) leaves for the entry
// point's guard, which raises it as MemoryError or as an internal fault.
PyObject* anonymize_text(AnonymizeArguments arguments) {
  std::vector<analyzer::Detection> detections = run_analysis(
      shared_engine(), arguments.text, arguments.language,
      make_analyze_options(std::move(arguments.entities), arguments.score_threshold,
                           std::nullopt, std::nullopt));

  std::vector<anonymizer::DetectedSpan> spans;
  spans.reserve(detections.size());
  for (analyzer::Detection& d : detections) {
    spans.push_back({std::move(d.entity_type), d.start, d.end, d.score});
  }
  anonymizer::OperatorSettingMap settings;
  settings.emplace("DEFAULT", default_setting(arguments));

  const anonymizer::AnonymizingEngine engine;
  anonymizer::Result<anonymizer::AnonymizeOutcome> outcome =
      engine.anonymize(arguments.text, std::move(spans), settings);
  if (!outcome.ok()) {
    const std::string& message = outcome.error().message();
    PyObject* text = PyUnicode_DecodeUTF8(message.data(),
                                          static_cast<Py_ssize_t>(message.size()), "replace");
    if (text == nullptr) return nullptr;
    PyErr_SetObject(PyExc_ValueError, text);
    Py_DECREF(text);
    return nullptr;
  }
  return text_to_str(outcome.value().text);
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
