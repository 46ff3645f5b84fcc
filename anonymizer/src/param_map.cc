/*
 * Reads a parameter as text: an empty map, a missing key or a non-string value all give none, and
 * the view points into `params`.
 */
#include "maradune/anonymizer/param_map.h"

namespace maradune::anonymizer {

std::optional<std::string_view> param_str(const ParamMap& params, const std::string& key) {
  if (params.empty()) return std::nullopt;
  auto it = params.find(key);
  if (it == params.end()) return std::nullopt;
  const std::string* text = it->second.as_string();
  if (text == nullptr) return std::nullopt;
  return std::string_view(*text);
}

}  // namespace maradune::anonymizer
