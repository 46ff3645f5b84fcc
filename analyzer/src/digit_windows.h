#ifndef MARADUNE_ANALYZER_DIGIT_WINDOWS_H_
#define MARADUNE_ANALYZER_DIGIT_WINDOWS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "regex.h"

namespace maradune::analyzer {

// Byte ranges [begin, end) of a text, in text order.
using TextRanges = std::vector<std::pair<std::size_t, std::size_t>>;

// How far the matches of a pattern reach around their digits, in bytes:
// each match holding a digit spans at most `span` bytes, of which at most
// `before` precede its first digit and at most `after` follow its last.
// Unbounded (all SIZE_MAX) for a pattern that can match without a digit or
// without a bound: its searches take the whole text.
struct DigitReach {
  std::size_t span = SIZE_MAX;
  std::size_t before = SIZE_MAX;
  std::size_t after = SIZE_MAX;

  bool bounded() const { return span != SIZE_MAX; }
  friend bool operator==(const DigitReach&, const DigitReach&) = default;
};

// Sets *windows to the ranges of `text` (valid UTF-8) in which the matches
// of a pattern can lie when each of its matches holds a digit and keeps
// within `reach` (bounded). `digits` are stretches of `text` that together hold
// every digit of it, in order, apart from one another, each beginning and
// ending with a digit.
//
// Guarantees: the windows lie on character boundaries, in order, apart
// from one another (no two touch); every such match, together with the
// character just before it and the one just after it (where there are
// such), lies inside one window and starts before the end of the last
// stretch in it (its starts_before), and that window holds no digit
// besides those of the stretches it was built from.
void digit_windows(std::string_view text, const TextRanges& digits, const DigitReach& reach,
                   std::vector<Regex::Window>* windows);

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_DIGIT_WINDOWS_H_
