#include "offsets.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "maradune/base/utf8.h"
#include "maradune/base/utf8_count.h"

namespace maradune::python {
namespace {

// Counts the code points of a text from its start up to ever later offsets.
class CharCursor {
 public:
  explicit CharCursor(std::string_view text) : text_(text) {}

  // Sets `*offset`, a byte offset at or after the previous one, to the code
  // points before it; false when it is not a character boundary of the text.
  bool advance(std::uint64_t* offset) {
    const std::uint64_t target = *offset;
    if (target > text_.size() || !base::is_char_boundary(text_, target)) return false;
    chars_ += base::count_char_starts(text_.substr(byte_, target - byte_));
    byte_ = target;
    *offset = chars_;
    return true;
  }

 private:
  std::string_view text_;
  std::size_t byte_ = 0;
  std::size_t chars_ = 0;
};

}  // namespace

bool to_char_offsets(std::string_view text, std::size_t text_chars,
                     std::span<std::uint64_t> offsets) {
  if (text_chars == text.size()) {
    // One byte per character: every offset within the text stands as it is.
    return std::all_of(offsets.begin(), offsets.end(),
                       [&](std::uint64_t offset) { return offset <= text.size(); });
  }
  CharCursor cursor(text);
  if (std::is_sorted(offsets.begin(), offsets.end())) {
    return std::all_of(offsets.begin(), offsets.end(),
                       [&](std::uint64_t& offset) { return cursor.advance(&offset); });
  }
  std::vector<std::size_t> order(offsets.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return offsets[a] < offsets[b]; });
  return std::all_of(order.begin(), order.end(),
                     [&](std::size_t i) { return cursor.advance(&offsets[i]); });
}

}  // namespace maradune::python
