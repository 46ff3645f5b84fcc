#include "required_chars.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>
#include <vector>

#include "maradune/base/utf8.h"
#include "unicode_sets.h"

namespace maradune::analyzer {
namespace {

// What the scan looks up, derived from the sets once.
struct Tables {
  std::array<uint32_t, 128> ascii{};
  // The sets with members beyond ASCII, and the first two bytes of those
  // members' UTF-8 forms: most characters are passed over on these two
  // bytes without being decoded.
  std::vector<std::pair<const icu::UnicodeSet*, uint32_t>> beyond_ascii;
  std::array<std::array<bool, 64>, 64> leads{};  // [lead - 0xC0][second - 0x80]
  // Whether every ASCII member is a byte that next_byte_to_read() stops
  // at; if one is not, every byte is read.
  bool words_skippable = true;
};

// The ASCII bytes that next_byte_to_read() stops at: "0".."9", ":", "@".
bool stops_at(unsigned char c) { return (c >= 0x30 && c <= 0x3A) || c == 0x40; }

const Tables& tables() {
  static const Tables* built = [] {
    auto* t = new Tables;
    const auto& sets = required_chars();
    for (size_t bit = 0; bit < sets.size(); ++bit) {
      const icu::UnicodeSet& set = sets[bit];
      bool beyond = false;
      for (int32_t r = 0; r < set.getRangeCount(); ++r) {
        for (UChar32 c = set.getRangeStart(r); c <= set.getRangeEnd(r); ++c) {
          if (c < 0x80) {
            t->ascii[static_cast<size_t>(c)] |= uint32_t{1} << bit;
            t->words_skippable = t->words_skippable && stops_at(static_cast<unsigned char>(c));
            continue;
          }
          uint8_t utf8[4];
          int32_t length = 0;
          U8_APPEND_UNSAFE(utf8, length, c);
          t->leads[utf8[0] - 0xC0u][utf8[1] - 0x80u] = true;
          beyond = true;
        }
      }
      if (beyond) t->beyond_ascii.emplace_back(&set, uint32_t{1} << bit);
    }
    return t;
  }();
  return *built;
}

// The first offset at or after `i` whose byte stops_at() names or is not
// ASCII, looked for eight bytes at a time: prose is mostly letters and
// spaces. When no whole eight bytes from `i` on hold one, the offset of
// the fewer than eight left, which the caller reads one by one.
size_t next_byte_to_read(const unsigned char* bytes, size_t i, size_t n) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kHigh = kOnes * 0x80;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, bytes + i, 8);
    // Per byte, with its high bit cleared (so no sum below carries into
    // the next byte): x >= 0x30 and not x >= 0x3B, or x == 0x40; bytes with
    // the high bit set stop the skip on their own.
    const uint64_t low = w & ~kHigh;
    const uint64_t digit_or_colon = (low + kOnes * (0x80 - 0x30)) & ~(low + kOnes * (0x80 - 0x3B));
    const uint64_t at = ~((low ^ (kOnes * 0x40)) + kOnes * 0x7F);
    const uint64_t hit = (w | digit_or_colon | at) & kHigh;
    if (hit != 0) {
      const int bit = std::endian::native == std::endian::little ? std::countr_zero(hit)
                                                                  : std::countl_zero(hit);
      return i + static_cast<size_t>(bit) / 8;
    }
  }
  return i;
}

}  // namespace

const std::array<icu::UnicodeSet, 3>& required_chars() {
  static const auto* sets = [] {
    auto* built = new std::array<icu::UnicodeSet, 3>{
        digit_chars(), icu::UnicodeSet(U'@', U'@'), icu::UnicodeSet(U':', U':')};
    for (icu::UnicodeSet& set : *built) set.freeze();
    return built;
  }();
  return *sets;
}

uint32_t find_required_chars(std::string_view text, TextRanges* digits) {
  const Tables& t = tables();
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  uint32_t found = 0;
  digits->clear();
  auto digit_at = [digits](size_t start, size_t end) {
    if (!digits->empty() && start <= digits->back().second + kDigitGap) {
      digits->back().second = end;
    } else {
      // Room for the few stretches of a typical paragraph at once.
      if (digits->empty()) digits->reserve(8);
      digits->emplace_back(start, end);
    }
  };
  size_t i = 0;
  while (i < n) {
    const unsigned char lead = bytes[i];
    if (lead < 0x80) {
      if (t.ascii[lead] == 0) {
        i = t.words_skippable ? next_byte_to_read(bytes, i + 1, n) : i + 1;
        continue;
      }
      found |= t.ascii[lead];
      if ((t.ascii[lead] & kDigitBit) == 0) {
        ++i;
        continue;
      }
      // A run of ASCII digits is one stretch, taken whole.
      const size_t start = i;
      do {
        found |= t.ascii[bytes[i]];
        ++i;
      } while (i < n && bytes[i] < 0x80 && (t.ascii[bytes[i]] & kDigitBit) != 0);
      digit_at(start, i);
    } else if (lead < 0xC0 || i + 1 >= n || !t.leads[lead - 0xC0u][bytes[i + 1] & 0x3Fu]) {
      // The text is well-formed, so a lead byte's length is its character's.
      i += std::max<std::size_t>(1, base::lead_byte_length(lead));
    } else {
      const size_t start = i;
      UChar32 c;
      U8_NEXT(bytes, i, n, c);
      if (c < 0) continue;
      for (const auto& [set, bit] : t.beyond_ascii) {
        if (!set->contains(c)) continue;
        found |= bit;
        if ((bit & kDigitBit) != 0) digit_at(start, i);
      }
    }
  }
  return found;
}

}  // namespace maradune::analyzer
