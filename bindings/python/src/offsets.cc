#include "offsets.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace maradune::python {
namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

bool to_char_offsets(std::string_view text, std::span<std::uint64_t> offsets) {
  // Visit the offsets in ascending order so the text is walked once.
  std::vector<std::size_t> order(offsets.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return offsets[a] < offsets[b]; });

  std::uint64_t byte = 0;
  std::uint64_t chars = 0;
  for (std::size_t i : order) {
    const std::uint64_t target = offsets[i];
    if (target > text.size()) return false;
    if (target < text.size() && is_continuation(static_cast<unsigned char>(text[target]))) {
      return false;
    }
    for (; byte < target; ++byte) {
      if (!is_continuation(static_cast<unsigned char>(text[byte]))) ++chars;
    }
    offsets[i] = chars;
  }
  return true;
}

}  // namespace maradune::python
