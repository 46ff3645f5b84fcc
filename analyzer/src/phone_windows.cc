#include "phone_windows.h"

#include "maradune/analyzer/internal_fault.h"
#include "pattern_prefilter.h"
#include "phone_candidate.h"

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

// The characters a candidate is made of, as learnt from the pattern.
const MatchChars& candidate_chars() {
  static const MatchChars* const chars = [] {
    const MatchChars* learnt = PatternPrefilter::built_in().needs(kPhoneCandidatePattern).chars;
    if (learnt == nullptr) throw InternalFault("phone candidates confined to runs");
    return learnt;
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
