#ifndef MARADUNE_BASE_LUHN_H_
#define MARADUNE_BASE_LUHN_H_

#include <cstdint>
#include <span>

namespace maradune::base {

// The Luhn test over digit values (each 0-9, leftmost first): the sum of
// the digits, every second one from the right doubled (less 9 when above
// 9), is a multiple of 10. False for fewer than two digits.
bool luhn_valid(std::span<const std::uint8_t> digits);

// The digit (0-9) that, put after `digits`, makes them pass luhn_valid.
std::uint8_t luhn_check_digit(std::span<const std::uint8_t> digits);

}  // namespace maradune::base

#endif  // MARADUNE_BASE_LUHN_H_
