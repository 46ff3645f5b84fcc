#include "phone_windows.h"

#include <unicode/uniset.h>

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
const MatchChars& candidate_chars() {
  static const MatchChars* const chars = [] {
    icu::UnicodeSet set;
    set.addAll(digit_chars());
    set.addAll(space_chars());
    for (char c : std::string_view("+-.()")) set.add(static_cast<UChar32>(c));
    return new MatchChars(set, /*id=*/-1, kMinPhoneCandidateChars);
  }();
  return *chars;
}

}  // namespace

void phone_windows(std::string_view text, const TextRanges& digits,
                   std::vector<Regex::Window>* windows) {
  TextRanges runs;
  digit_runs(text, digits, candidate_chars(), &runs);
  run_windows(text, runs, kMinPhoneCandidateChars, windows);
}

}  // namespace maradune::analyzer
