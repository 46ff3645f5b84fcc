#include "digit_windows.h"

#include <algorithm>

#include "maradune/base/utf8.h"

namespace maradune::analyzer {

// Why a window holds every match with its neighbours. A match spans at most
// `span` bytes, so two of its digits lie less than `span` bytes apart: the
// stretches are taken in clusters, each stretch joining the one before when
// the gap between them is at most `span`, and all the digits of a match lie
// in one cluster [b, e). The match starts at most `before` bytes ahead of
// its first digit, so at or after b - before: the character before it holds
// the byte at b - before - 1 or a later one, and so starts at or after the
// character boundary at or below that byte. It ends at most `after` bytes
// past its last digit, so at or before e + after: the character after it
// ends at or before the boundary at or above e + after + 1. Since `before`
// and `after` are less than `span`, a cluster's window holds no digit of
// another cluster unless the windows meet; those are merged, so windows stay
// apart and a match lies in exactly one. It starts at or before its first
// digit, so before the end of the window's last stretch.
void digit_windows(std::string_view text, const TextRanges& digits, const DigitReach& reach,
                   std::vector<Regex::Window>* windows) {
  windows->clear();
  // A paragraph's few windows get room at once; more grow as they come, since
  // stretches may merge into far fewer windows than there are of them.
  windows->reserve(std::min<size_t>(digits.size(), 16));
  const size_t before = std::min(reach.before, reach.span - 1) + 1;
  const size_t after = std::min(reach.after, reach.span - 1) + 1;
  // Most edges fall on ASCII, where every offset starts a character.
  auto ascii_at = [&](size_t at) { return static_cast<unsigned char>(text[at]) < 0x80; };
  for (size_t i = 0; i < digits.size();) {
    const size_t begin = digits[i].first;
    size_t end = digits[i].second;
    for (++i; i < digits.size() && digits[i].first - end <= reach.span; ++i) end = digits[i].second;
    size_t from = 0;
    if (begin > before) {
      from = begin - before;
      if (!ascii_at(from)) from = base::floor_char_boundary(text, from);
    }
    size_t to = text.size();
    if (text.size() - end > after) {
      to = end + after;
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
