/*
 * Gives the check functions the text forms they read (ASCII letters and digits, optionally
 * upper-cased) and the arithmetic of weighted digit sums and repeated-digit tests.
 */
#include "check_digits.h"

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

int weighted_sum(std::span<const std::uint8_t> digits, std::span<const int> weights) {
  int sum = 0;
  for (std::size_t i = 0; i < weights.size(); ++i) sum += digits[i] * weights[i];
  return sum;
}

bool all_equal(std::span<const std::uint8_t> digits) {
  // An empty span gives true: all_of calls the lambda for no element, so front() is never read.
  return std::all_of(digits.begin(), digits.end(),
                     [&](std::uint8_t d) { return d == digits.front(); });
}

}  // namespace maradune::analyzer
