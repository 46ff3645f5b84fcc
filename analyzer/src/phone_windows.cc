#include "phone_windows.h"

#include <unicode/uniset.h>
#include <unicode/utf8.h>

#include <array>

#include "maradune/base/utf8.h"
#include "phone_candidate.h"
#include "unicode_sets.h"

namespace maradune::analyzer {
namespace {

// Why searching the windows finds every candidate the whole text holds:
// a candidate is a string of characters from the set below, at least
// kMinPhoneCandidateChars of them with a digit among them, and the pattern
// has no anchor, word test or look-around. So every candidate lies inside
// the maximal run of such characters around any of its digits, and every
// attempt at a candidate fails at that run's first outside character
// whatever follows it: a search confined to a range holding whole runs
// finds there exactly what the whole-text search finds. Every run long
// enough that the stretches' digits lie in gets a window, widened by one
// character on either side; windows that would touch are merged.

// The characters a candidate is made of: \d and \s as the pattern layer
// defines them, and the separators and the leading "+".
struct RunChars {
  icu::UnicodeSet set;
  std::array<bool, 128> ascii{};

  RunChars() {
    set.addAll(digit_chars());
    set.addAll(space_chars());
    for (char c : std::string_view("+-.()")) set.add(static_cast<UChar32>(c));
    set.freeze();
    for (UChar32 c = 0; c < 0x80; ++c) ascii[static_cast<size_t>(c)] = set.contains(c);
  }
};

const RunChars& run_chars() {
  static const RunChars* const chars = new RunChars;
  return *chars;
}

// in_run_at() for a character beyond ASCII, kept out of line so that the
// test of an ASCII byte is inlined where the runs are walked.
[[gnu::noinline]] bool beyond_ascii_in_run(const RunChars& chars, std::string_view text, size_t i,
                                           size_t* next) {
  UChar32 c;
  U8_NEXT(text.data(), i, text.size(), c);
  *next = i;
  return c >= 0 && chars.set.contains(c);
}

// Whether the character starting at `i` (< text.size()) belongs to a run;
// sets *next to where the character after it starts.
inline bool in_run_at(const RunChars& chars, std::string_view text, size_t i, size_t* next) {
  const auto lead = static_cast<unsigned char>(text[i]);
  if (lead >= 0x80) return beyond_ascii_in_run(chars, text, i, next);
  *next = i + 1;
  return chars.ascii[lead];
}

// The end of the run that holds the character starting at `i`, or `i`
// when none does.
size_t run_end(const RunChars& chars, std::string_view text, size_t i) {
  size_t next = i;
  while (i < text.size() && in_run_at(chars, text, i, &next)) i = next;
  return i;
}

// The start of the run that holds the character ending at `i`, or `i`
// when none does; the walk back stops at `floor`, a character boundary.
size_t run_start(const RunChars& chars, std::string_view text, size_t i, size_t floor) {
  while (i > floor) {
    const size_t before = static_cast<unsigned char>(text[i - 1]) < 0x80
                              ? i - 1
                              : base::floor_char_boundary(text, i - 1);
    size_t next;
    if (!in_run_at(chars, text, before, &next)) break;
    i = before;
  }
  return i;
}

// Adds the window of the run [start, end) if a candidate fits in it.
void add_run(std::string_view text, size_t start, size_t end, std::vector<Regex::Window>* windows) {
  // Every character takes a byte at least, so a candidate in the run
  // starts that many bytes before its end at the latest: once past that,
  // the search need not look at the window again.
  if (end - start < kMinPhoneCandidateChars) return;
  const size_t starts_before = end - (kMinPhoneCandidateChars - 1);
  const size_t from = start > 0 ? base::floor_char_boundary(text, start - 1) : 0;
  const size_t to = end < text.size() ? end + base::char_length_at(text, end) : text.size();
  if (!windows->empty() && from <= windows->back().end) {
    windows->back().end = to;
    windows->back().starts_before = starts_before;
  } else {
    windows->push_back({from, to, starts_before});
  }
}

}  // namespace

// Runs that hold a digit are found from the stretches: the one through a
// stretch's first digit by a walk back, and it and every run after it by
// a walk forward, to the end of the one through the stretch's last digit. Every character
// is looked at once at most, the walk back stopping where the last walk
// forward ended, so the windows cost time linear in the text.
void phone_windows(std::string_view text, const TextRanges& digits,
                   std::vector<Regex::Window>* windows) {
  const RunChars& chars = run_chars();
  windows->clear();
  size_t walked = 0;  // the end of the last run looked at
  for (const auto& [begin, end] : digits) {
    size_t i = begin < walked ? walked : run_start(chars, text, begin, walked);
    while (i < end) {
      size_t next;
      if (!in_run_at(chars, text, i, &next)) {
        i = next;
        continue;
      }
      const size_t start = i;
      i = run_end(chars, text, next);
      add_run(text, start, i, windows);
    }
    walked = i;
  }
}

}  // namespace maradune::analyzer
