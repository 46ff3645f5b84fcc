/*
 * Implements the operators that take no refusable parameter: "replace" answers new_value or the
 * entity type in angle brackets, "redact" answers the empty text and "keep" copies the span.
 */
#include "basic_operators.h"

namespace maradune::anonymizer {

Result<void> check_no_params(const ParamMap&) { return {}; }

std::string_view entity_type_param(const ParamMap& params) {
  // The engine sets entity_type for each span before apply, so the "ENTITY" fallback is reached
  // only when the map lacks that entry.
  return param_str(params, "entity_type").value_or("ENTITY");
}

std::string angle_bracketed(std::string_view entity_type) {
  std::string out;
  out.reserve(entity_type.size() + 2);
  out.push_back('<');
  out.append(entity_type);
  out.push_back('>');
  return out;
}

Result<std::string> apply_replace(std::string_view, const ParamMap& params) {
  const auto new_value = param_str(params, "new_value");
  // An empty new_value counts as absent, so it never yields an empty replacement; that is left to
  // "redact".
  if (new_value.has_value() && !new_value->empty()) return std::string(*new_value);
  return angle_bracketed(entity_type_param(params));
}

Result<std::string> apply_redact(std::string_view, const ParamMap&) { return std::string(); }

Result<std::string> apply_keep(std::string_view text, const ParamMap&) { return std::string(text); }

}  // namespace maradune::anonymizer
