/*
 * Answers White_Space membership from one table of code point ranges, and trims those characters
 * from both ends of UTF-8 text by decoding one character at a time at each end.
 */
#include "maradune/base/white_space.h"

#include <algorithm>
#include <cstddef>

#include "maradune/base/utf8.h"

namespace maradune::base {
namespace {

// The White_Space property, as inclusive ranges.
constexpr CodePointRange kWhiteSpace[] = {
    {0x0009, 0x000D}, {0x0020, 0x0020}, {0x0085, 0x0085}, {0x00A0, 0x00A0},
    {0x1680, 0x1680}, {0x2000, 0x200A}, {0x2028, 0x2029}, {0x202F, 0x202F},
    {0x205F, 0x205F}, {0x3000, 0x3000},
};

// Every White_Space character takes 1 to 3 bytes in UTF-8.
constexpr std::size_t kLongestWhiteSpace = 3;

bool is_white_space_bytes(std::string_view bytes) {
  const auto cp = decode_single_char(bytes);
  return cp.has_value() && is_white_space(*cp);
}

}  // namespace

std::span<const CodePointRange> white_space_ranges() { return kWhiteSpace; }

bool is_white_space(char32_t c) {
  return std::any_of(std::begin(kWhiteSpace), std::end(kWhiteSpace),
                     [c](const CodePointRange& r) { return c >= r.first && c <= r.last; });
}

std::string_view trim_white_space(std::string_view text) {
  while (!text.empty()) {
    const std::size_t len = char_length_at(text, 0);
    if (!is_white_space_bytes(text.substr(0, len))) break;
    text.remove_prefix(len);
  }
  while (!text.empty()) {
    std::size_t len = 0;
    // From the end, a character's start is unknown, so suffixes of 1 to 3 bytes are tried in turn;
    // decode_single_char accepts only exactly one well-formed character, so a lone continuation
    // byte fails and the next longer suffix is tried.
    for (std::size_t k = 1; k <= std::min(kLongestWhiteSpace, text.size()); ++k) {
      if (is_white_space_bytes(text.substr(text.size() - k))) {
        len = k;
        break;
      }
    }
    if (len == 0) break;
    text.remove_suffix(len);
  }
  return text;
}

}  // namespace maradune::base
