#include "maradune/base/utf8_count.h"

#include <cstdint>
#include <cstring>

#include "maradune/base/utf8.h"

namespace maradune::base {

std::size_t count_char_starts(std::string_view bytes) {
  constexpr std::uint64_t kLowBits = 0x0101010101010101;
  const char* p = bytes.data();
  const std::size_t n = bytes.size();
  std::size_t continuations = 0;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    // A continuation byte has its top bit set and the next one clear; the
    // shift moves each byte's bit 6 under its bit 7 (the bit carried in from
    // the byte below lands in bit 0, which is masked off).
    const std::uint64_t flags = ((word & ~(word << 1)) >> 7) & kLowBits;
    // Summing the eight 0/1 lanes: the multiply gathers them in the top byte.
    continuations += static_cast<std::size_t>((flags * kLowBits) >> 56);
  }
  for (; i < n; ++i) continuations += is_continuation_byte(static_cast<unsigned char>(p[i]));
  return n - continuations;
}

}  // namespace maradune::base
