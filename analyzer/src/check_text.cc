/*
 * Provides the same ASCII text filters and digit arithmetic as the check helpers, together with a
 * Luhn test over digit values.
 */
#include "check_text.h"

#include <algorithm>

namespace maradune::analyzer {

namespace {

bool is_ascii_alnum(char c) {
  return is_ascii_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::string ascii_alnum(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (is_ascii_alnum(c)) out.push_back(c);
  }
  return out;
}

std::string upper_alnum(std::string_view text) {
  std::string out = ascii_alnum(text);
  std::transform(out.begin(), out.end(), out.begin(), ascii_upper);
  return out;
}

bool luhn_digits_valid(std::span<const std::uint8_t> digits) {
  // An empty or one-digit span is never valid.
  if (digits.size() < 2) return false;
  unsigned sum = 0;  // at most 9 per digit, kept below 10 by the modulus
  bool doubled = false;
  // From the rightmost digit leftward, every second digit is doubled and loses 9 when above 9;
  // digits 1,8 give 8 + 2 = 10, so they pass.
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    unsigned d = *it;
    if (doubled) {
      d *= 2;
      if (d > 9) d -= 9;
    }
    sum = (sum + d) % 10;
    doubled = !doubled;
  }
  return sum == 0;
}

int weighted_sum(std::span<const std::uint8_t> digits, std::span<const int> weights) {
  int sum = 0;
  // Reads digits only up to weights.size(), so any further digits, such as a trailing check digit,
  // are left out of the sum.
  for (std::size_t i = 0; i < weights.size(); ++i) sum += digits[i] * weights[i];
  return sum;
}

bool all_equal(std::span<const std::uint8_t> digits) {
  return std::all_of(digits.begin(), digits.end(),
                     [&](std::uint8_t d) { return d == digits.front(); });
}

}  // namespace maradune::analyzer
