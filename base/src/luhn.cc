#include "maradune/base/luhn.h"

namespace maradune::base {
namespace {

// The Luhn sum of `digits` mod 10, the rightmost doubled when
// `double_rightmost` (as it is once a check digit follows).
unsigned luhn_sum(std::span<const std::uint8_t> digits, bool double_rightmost) {
  unsigned sum = 0;  // kept below 10, so no length overflows it
  bool doubled = double_rightmost;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    unsigned d = *it;
    if (doubled) {
      d *= 2;
      if (d > 9) d -= 9;
    }
    sum = (sum + d) % 10;
    doubled = !doubled;
  }
  return sum;
}

}  // namespace

bool luhn_valid(std::span<const std::uint8_t> digits) {
  return digits.size() >= 2 && luhn_sum(digits, false) == 0;
}

std::uint8_t luhn_check_digit(std::span<const std::uint8_t> digits) {
  return static_cast<std::uint8_t>((10 - luhn_sum(digits, true)) % 10);
}

}  // namespace maradune::base
