#ifndef MARADUNE_BASE_WHITE_SPACE_H_
#define MARADUNE_BASE_WHITE_SPACE_H_

#include <span>
#include <string_view>

namespace maradune::base {

// An inclusive range of code points.
struct CodePointRange {
  char32_t first;
  char32_t last;
};

// The characters with the Unicode White_Space property, as ascending,
// disjoint ranges: the one list both libraries read (the analyzer's \s is
// built from it).
std::span<const CodePointRange> white_space_ranges();

// True for the characters with the Unicode White_Space property.
bool is_white_space(char32_t c);

// `text` without the White_Space characters at both ends; nothing inside
// is touched, and ill-formed bytes end the trimming.
std::string_view trim_white_space(std::string_view text);

}  // namespace maradune::base

#endif  // MARADUNE_BASE_WHITE_SPACE_H_
