#ifndef MARADUNE_ANALYZER_CHECK_DIGITS_H_
#define MARADUNE_ANALYZER_CHECK_DIGITS_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "maradune/analyzer/check_outcome.h"
#include "maradune/base/ascii.h"

namespace maradune::analyzer {

// What the check functions share: the text forms they read and the digit
// arithmetic of their check-digit schemes (the Luhn sum is in base/luhn.h).

// The ASCII letters and digits of `text`, in text order, with a-z turned
// into A-Z; every other byte (non-ASCII letters and digits included) is
// skipped.
std::string upper_alnum(std::string_view text);

// The ASCII letters and digits of `text`, in text order, case kept.
std::string ascii_alnum(std::string_view text);

// The sum of digits[i] * weights[i] over the first weights.size() digits.
// Requires digits.size() >= weights.size().
int weighted_sum(std::span<const std::uint8_t> digits, std::span<const int> weights);

// Whether every element of `digits` equals the first (true when empty).
bool all_equal(std::span<const std::uint8_t> digits);

// Valid when `valid`, else Invalid.
inline CheckOutcome outcome_of(bool valid) {
  return valid ? CheckOutcome::kValid : CheckOutcome::kInvalid;
}

using base::is_ascii_digit;

// `c` with a-z turned into A-Z; every other byte unchanged.
inline char ascii_upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_CHECK_DIGITS_H_
