#ifndef MARADUNE_ANONYMIZER_MASK_OPERATOR_H_
#define MARADUNE_ANONYMIZER_MASK_OPERATOR_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "maradune/anonymizer/param_map.h"
#include "maradune/anonymizer/result.h"

namespace maradune::anonymizer {

// `chars_to_mask` as a signed 64-bit count: an unsigned number up to
// 2^63 - 1 or any signed number; none for anything else (absent, float,
// larger unsigned, string, ...).
std::optional<std::int64_t> param_chars_to_mask(const ParamMap& params);

// Fails with "masking_char must be exactly one character" for a
// `masking_char` string that is not one character, then with
// "chars_to_mask must be non-negative" for a negative count.
Result<void> check_mask_params(const ParamMap& params);

// "mask": `text` with its characters (Unicode scalar values) replaced by
// the first character of `masking_char` ("*" when absent or empty): all of
// them, or the first min(count, n) of n, counted from the end when
// `from_end` is the boolean true. A negative count masks all. Never fails.
// Ill-formed bytes count as characters of their own and, unmasked, stay
// as they are.
Result<std::string> apply_mask(std::string_view text, const ParamMap& params);

}  // namespace maradune::anonymizer

#endif  // MARADUNE_ANONYMIZER_MASK_OPERATOR_H_
