#ifndef MARADUNE_ANONYMIZER_BASIC_OPERATORS_H_
#define MARADUNE_ANONYMIZER_BASIC_OPERATORS_H_

#include <string>
#include <string_view>

#include "maradune/anonymizer/param_map.h"
#include "maradune/anonymizer/result.h"

namespace maradune::anonymizer {

// The check of operators that refuse no parameter: always success.
Result<void> check_no_params(const ParamMap& params);

// "replace": the `new_value` string when it is not empty, else "<" +
// `entity_type` + ">" ("ENTITY" when absent). Never fails.
Result<std::string> apply_replace(std::string_view text, const ParamMap& params);

// "redact": the empty text. Never fails.
Result<std::string> apply_redact(std::string_view text, const ParamMap& params);

// "keep": a copy of `text`. Never fails.
Result<std::string> apply_keep(std::string_view text, const ParamMap& params);

// The `entity_type` string, or "ENTITY" when absent.
std::string_view entity_type_param(const ParamMap& params);

// "<" + entity_type + ">".
std::string angle_bracketed(std::string_view entity_type);

}  // namespace maradune::anonymizer

#endif  // MARADUNE_ANONYMIZER_BASIC_OPERATORS_H_
