#include "digit_windows.h"

#include <algorithm>

#include "maradune/base/utf8.h"

namespace maradune::analyzer {

// Why a window holds every match with its neighbours: say a match holds a
// digit starting at x, in a stretch [b, e), so b <= x and x + 1 <= e. The
// match spans at most `reach` bytes, so it starts at or after
// x + 1 - reach >= b + 1 - reach: the character before it holds a byte at
// or after b - reach, and so starts at or after the character boundary at
// or below b - reach. Likewise the match ends at or before
// x + reach <= e - 1 + reach: the character after it starts at or before
// that byte and ends at or before the boundary at or above e + reach.
// Windows that would meet are merged, so they stay apart; a match lies in
// the window of each digit it holds, hence in exactly one window, and so
// holds only that window's digits. It starts at or before its digit, so
// before the end of the window's last stretch.
void digit_windows(std::string_view text, const TextRanges& digits, size_t reach,
                   std::vector<Regex::Window>* windows) {
  windows->clear();
  windows->reserve(digits.size());  // at most one window per stretch
  for (const auto& [begin, end] : digits) {
    // Most edges fall on ASCII, where every offset starts a character.
    auto ascii_at = [&](size_t at) { return static_cast<unsigned char>(text[at]) < 0x80; };
    size_t from = 0;
    if (begin > reach) {
      from = begin - reach;
      if (!ascii_at(from)) from = base::floor_char_boundary(text, from);
    }
    size_t to = text.size();
    if (text.size() - end > reach) {
      to = end + reach;
      if (!ascii_at(to)) to = base::ceil_char_boundary(text, to);
    }
    if (!windows->empty() && from <= windows->back().end) {
      windows->back().end = std::max(windows->back().end, to);
      windows->back().starts_before = end;
    } else {
      windows->push_back({from, to, end});
    }
  }
}

}  // namespace maradune::analyzer
