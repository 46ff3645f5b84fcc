#ifndef MARADUNE_BASE_ASCII_H_
#define MARADUNE_BASE_ASCII_H_

#include <algorithm>
#include <string_view>

namespace maradune::base {

// Whether `c` is one of the ASCII digits 0-9 (no other script's digits).
inline bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Whether every byte of `text` is an ASCII digit; true for empty text.
inline bool all_ascii_digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), is_ascii_digit);
}

}  // namespace maradune::base

#endif  // MARADUNE_BASE_ASCII_H_
