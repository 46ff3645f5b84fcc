#ifndef MARADUNE_BASE_UTF8_COUNT_H_
#define MARADUNE_BASE_UTF8_COUNT_H_

#include <cstddef>
#include <string_view>

namespace maradune::base {

// The number of bytes of `bytes` that are not continuation bytes (0x80 to
// 0xBF): on well-formed UTF-8, the number of characters. Unlike char_count
// (utf8.h) it validates nothing, which lets it look at eight bytes at a
// time; use it where the text is known to be well-formed.
std::size_t count_char_starts(std::string_view bytes);

}  // namespace maradune::base

#endif  // MARADUNE_BASE_UTF8_COUNT_H_
