#ifndef MARADUNE_ANALYZER_REQUIRED_CHARS_H_
#define MARADUNE_ANALYZER_REQUIRED_CHARS_H_

#include <unicode/uniset.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "digit_windows.h"

namespace maradune::analyzer {

// The characters whose absence rules patterns out, one bit each: the
// classes that many patterns cannot match without. Bit 0, the digits, also
// tells where matches can lie.
inline constexpr std::uint32_t kDigitBit = 1;  // any decimal digit (Nd)
inline constexpr std::uint32_t kAtBit = 2;     // "@"
inline constexpr std::uint32_t kColonBit = 4;  // ":"

// The set of each bit, in bit order; frozen.
const std::array<icu::UnicodeSet, 3>& required_chars();

// Digits at most this many bytes apart are reported as one stretch: a
// window per digit would cost a search each.
inline constexpr std::size_t kDigitGap = 16;

// Returns the bits of the required characters that `text` (valid UTF-8)
// holds, and sets *digits to the stretches [begin, end) that hold its
// digits: each begins at a digit's first byte and ends after a digit's
// last, and a stretch starts a new one only where more than kDigitGap bytes
// lie between a digit's end and the next digit's start.
std::uint32_t find_required_chars(std::string_view text, TextRanges* digits);

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_REQUIRED_CHARS_H_
