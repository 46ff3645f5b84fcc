#include "anonymize_call.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "arguments.h"
#include "call_shape.h"
#include "errors.h"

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

}  // namespace

PyObject* anonymize_function(PyObject*, PyObject* args, PyObject* kwargs) {
  return guarded<PyObject*>(nullptr, [&]() -> PyObject* {
    BoundArguments bound(kAnonymizeSignature);
    AnonymizeArguments arguments;
    if (!bind_arguments(args, kwargs, &bound) ||
        !convert_anonymize_arguments(bound, &arguments)) {
      return nullptr;
    }
    raise_panic("the anonymizer is not built yet");
    return nullptr;
  });
}

}  // namespace maradune::python
