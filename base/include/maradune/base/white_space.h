#ifndef MARADUNE_BASE_WHITE_SPACE_H_
#define MARADUNE_BASE_WHITE_SPACE_H_

#include <string_view>

namespace maradune::base {

// True for the characters with the Unicode White_Space property.
bool is_white_space(char32_t c);

// `text` without the White_Space characters at both ends; nothing inside
// is touched, and ill-formed bytes end the trimming.
std::string_view trim_white_space(std::string_view text);

}  // namespace maradune::base

#endif  // MARADUNE_BASE_WHITE_SPACE_H_
