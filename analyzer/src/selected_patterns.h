#ifndef MARADUNE_ANALYZER_SELECTED_PATTERNS_H_
#define MARADUNE_ANALYZER_SELECTED_PATTERNS_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "maradune/analyzer/detection.h"
#include "pattern_recognizer.h"

namespace maradune::analyzer {

// Every pattern: bit i of a selection stands for r.patterns()[i], and a
// recognizer's patterns from the 64th on are always searched.
inline constexpr std::uint64_t kAllPatterns = ~std::uint64_t{0};

// Returns what r.analyze(text, {r.entity_type()}, nullptr) returns,
// searching only the patterns that `selected` names (and the word list).
// Exact whenever no pattern left out has a match in `text`. The pattern
// recognizer's own analyze() is this with every pattern selected.
std::vector<Detection> analyze_selected(const PatternRecognizer& r, std::string_view text,
                                        std::uint64_t selected);

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_SELECTED_PATTERNS_H_
