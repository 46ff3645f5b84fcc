#ifndef MARADUNE_ANALYZER_SELECTED_PATTERNS_H_
#define MARADUNE_ANALYZER_SELECTED_PATTERNS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "digit_windows.h"
#include "maradune/analyzer/detection.h"
#include "pattern_prefilter.h"
#include "pattern_recognizer.h"

namespace maradune::analyzer {

// Every pattern: bit i of a selection stands for r.patterns()[i], and a
// recognizer's patterns from the 64th on are always searched.
inline constexpr std::uint64_t kAllPatterns = ~std::uint64_t{0};

// Where in a text the matches of some of a recognizer's patterns can lie.
struct DigitBounds {
  // Stretches holding every digit of the text, as digit_windows() takes
  // them.
  const TextRanges* digits = nullptr;
  // Per pattern of the recognizer (by index; missing ones count as
  // unbounded): how far its matches reach around their digits.
  const std::vector<DigitReach>* reaches = nullptr;
  // What the prefilter pass that reported `digits` found around them, and
  // per pattern of the recognizer its prefilter slot (missing ones count
  // as -1): windows holding no match of a pattern are not searched for it.
  const PatternPrefilter::DigitHits* hits = nullptr;
  const std::vector<int>* slots = nullptr;
};

// Returns what r.analyze(text, {r.entity_type()}, nullptr) returns,
// searching only the patterns that `selected` names (and the word list),
// and each pattern with a reach in `bounds` only around the text's digits
// (and only in the windows its hits leave in). Exact whenever no pattern
// left out has a match in `text` and `bounds` tells the truth about `text`
// and r's patterns. The pattern recognizer's own analyze() is this with
// every pattern selected and no bounds.
std::vector<Detection> analyze_selected(const PatternRecognizer& r, std::string_view text,
                                        std::uint64_t selected, const DigitBounds& bounds = {});

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_SELECTED_PATTERNS_H_
