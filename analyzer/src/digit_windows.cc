#include "digit_windows.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cstring>

#include "maradune/base/utf8.h"

namespace maradune::analyzer {

MatchChars::MatchChars(const icu::UnicodeSet& chars, int id, size_t shortest,
                       const icu::UnicodeSet* held)
    : set_(chars),
      any_beyond_ascii_(!chars.containsNone(0x80, 0x10FFFF)),
      holds_digit_(held == nullptr),
      needs_held_(held == nullptr || !held->isEmpty()),
      // Every digit beyond ASCII is taken for a possible one.
      held_beyond_ascii_(held == nullptr || !held->containsNone(0x80, 0x10FFFF)),
      id_(id),
      shortest_(std::max<size_t>(shortest, 1)) {
  set_.freeze();
  if (held != nullptr && held->size() == 1 && held->charAt(0) < 0x80 && set_.contains(held->charAt(0))) {
    held_byte_ = held->charAt(0);
  }
  for (UChar32 c = 0; c < 0x80; ++c) {
    if (!set_.contains(c)) continue;
    const bool is_held = held == nullptr ? c >= '0' && c <= '9' : held->contains(c);
    kinds_[static_cast<size_t>(c)] = kMember | (is_held ? kHeld : 0);
  }
  if (any_beyond_ascii_) std::fill(kinds_.begin() + 0x80, kinds_.end(), kMaybe);
}

namespace {

// Whether the character beyond ASCII that starts at `i` is one of `chars`;
// sets *next to where the character after it starts. Out of line, so that
// the test of an ASCII byte stays small where the runs are walked.
[[gnu::noinline]] bool member_beyond_ascii(const MatchChars& chars, std::string_view text,
                                           size_t i, size_t* next) {
  UChar32 c;
  U8_NEXT(text.data(), i, text.size(), c);
  *next = i;
  return c >= 0 && chars.beyond_ascii(c);
}

// The end of the run of `chars` from `i` on (`i` itself when the character
// there is not one of them); sets *held when the run may hold one of the
// held characters: an ASCII one, or any character beyond ASCII when held
// ones lie there.
inline size_t run_end(const MatchChars& chars, std::string_view text, size_t i, bool* held) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  std::uint8_t seen = 0;
  while (i < n) {
    const std::uint8_t kind = chars.kind(bytes[i]);
    if ((kind & MatchChars::kMember) != 0) {
      seen |= kind;
      ++i;
      continue;
    }
    size_t next;
    if (kind == 0 || !member_beyond_ascii(chars, text, i, &next)) break;
    if (chars.held_beyond_ascii()) seen |= MatchChars::kHeld;
    i = next;
  }
  *held = (seen & MatchChars::kHeld) != 0;
  return i;
}

// The start of the run of `chars` that holds the character ending at `i`,
// or `i` when none does; the walk back stops at `floor`, a character
// boundary.
size_t run_start(const MatchChars& chars, std::string_view text, size_t i, size_t floor) {
  while (i > floor) {
    const auto last = static_cast<unsigned char>(text[i - 1]);
    if (last < 0x80) {
      if (!chars.ascii(last)) break;
      --i;
      continue;
    }
    const size_t before = base::floor_char_boundary(text, i - 1);
    size_t next;
    if (!member_beyond_ascii(chars, text, before, &next)) break;
    i = before;
  }
  return i;
}

}  // namespace

// Runs that hold a digit are found from the stretches: the one through a
// stretch's first digit by a walk back, and it and every run after it by
// a walk forward, to the end of the one through the stretch's last digit.
// Every character is looked at once at most, the walk back stopping where
// the last walk forward ended, so the runs cost time linear in the text.
void digit_runs(std::string_view text, const TextRanges& digits, const MatchChars& chars,
                TextRanges* runs) {
  size_t walked = 0;  // the end of the last run looked at
  for (const auto& [begin, end] : digits) {
    size_t i = begin < walked ? walked : run_start(chars, text, begin, walked);
    while (i < end) {
      const size_t start = i;
      bool digit;
      i = run_end(chars, text, i, &digit);
      if (i == start) {
        i += static_cast<unsigned char>(text[i]) < 0x80 ? 1 : base::char_length_at(text, i);
      } else if (digit && i - start >= chars.shortest()) {
        runs->emplace_back(start, i);
      }
    }
    walked = i;
  }
}

// A run that can hold a match either holds the one held byte, or (with
// none) spans chars.shortest() bytes, and so takes in one of the offsets
// shortest - 1, 2 * shortest - 1, ...: only those offsets are looked at,
// and the run through each that is a member found by walks back and
// forward. Each walk back stops where the last walk forward ended, so
// every byte is walked once at most, and most are never looked at.
void char_runs(std::string_view text, const MatchChars& chars, TextRanges* runs) {
  const size_t n = text.size();
  const size_t step = chars.shortest();
  const int held_byte = chars.held_byte();
  size_t walked = 0;  // the end of the last run looked at
  size_t probe = held_byte >= 0 ? 0 : step - 1;
  while (probe < n) {
    if (held_byte >= 0) {
      const void* at = std::memchr(text.data() + probe, held_byte, n - probe);
      if (at == nullptr) break;
      probe = static_cast<size_t>(static_cast<const char*>(at) - text.data());
    }
    const size_t c = static_cast<unsigned char>(text[probe]) < 0x80
                         ? probe
                         : base::floor_char_boundary(text, probe);
    const auto lead = static_cast<unsigned char>(text[c]);
    size_t next;
    const bool member = lead < 0x80 ? chars.ascii(lead)
                                    : chars.kind(lead) != 0 && member_beyond_ascii(chars, text, c, &next);
    if (member) {
      // Forward from the run's start, so that what it holds is seen
      // whole.
      const size_t start = run_start(chars, text, c, walked);
      bool held;
      walked = run_end(chars, text, start, &held);
      if ((held || !chars.needs_held() || held_byte >= 0) && walked - start >= step) {
        runs->emplace_back(start, walked);
      }
    } else {
      walked = c + (lead < 0x80 ? 1 : base::char_length_at(text, c));
    }
    if (held_byte >= 0) {
      probe = walked;
    } else {
      // The first offset of the lattice at or past the walk's end.
      probe = walked + (step - 1 - walked % step);
    }
  }
}

// Why a window holds every match with its neighbours: a match is made of
// the runs' characters only, so it lies inside the maximal run of them
// through any of its digits, and a run shorter than `min_bytes` holds
// none. A search confined to a range holding the run and the character on
// either side of it sees all a match's guards can look at. Every character
// spans a byte at least, so a match in a run starts `min_bytes` bytes
// before the run's end at the latest.
// Windows closer than this are searched as one: a search costs about what
// scanning a hundred bytes does, and on text dense with short numbers one
// window per number would also hold more memory than the text.
constexpr size_t kJoinedGap = 64;

void run_windows(std::string_view text, std::span<const TextRanges::value_type> runs,
                 size_t min_bytes,
                 std::vector<Regex::Window>* windows) {
  windows->clear();
  min_bytes = std::max<size_t>(min_bytes, 1);
  for (size_t r = 0; r < runs.size(); ++r) {
    const auto [start, end] = runs[r];
    if (end - start < min_bytes) continue;
    // Room for the runs left at the first that fits, if few; more grow as
    // they come. Many searches fit in none.
    if (windows->capacity() == 0) windows->reserve(std::min<size_t>(runs.size() - r, 16));
    const size_t starts_before = end - (min_bytes - 1);
    const size_t from = start > 0 ? base::floor_char_boundary(text, start - 1) : 0;
    const size_t to = end < text.size() ? end + base::char_length_at(text, end) : text.size();
    if (!windows->empty() && from <= windows->back().end + kJoinedGap) {
      windows->back().end = to;
      windows->back().starts_before = starts_before;
    } else {
      windows->push_back({from, to, starts_before});
    }
  }
}

}  // namespace maradune::analyzer
