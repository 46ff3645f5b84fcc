#ifndef MARADUNE_ANONYMIZER_PARAM_MAP_H_
#define MARADUNE_ANONYMIZER_PARAM_MAP_H_

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "maradune/anonymizer/param_value.h"

namespace maradune::anonymizer {

// An operator's parameters by name; names compare byte for byte.
using ParamMap = std::unordered_map<std::string, ParamValue>;

// The text under `key` when that entry is a string; none when the entry is
// absent or any other variant. The view is valid while `params` is
// unchanged. Every text parameter of every operator is read this way.
std::optional<std::string_view> param_str(const ParamMap& params, const std::string& key);

}  // namespace maradune::anonymizer

#endif  // MARADUNE_ANONYMIZER_PARAM_MAP_H_
