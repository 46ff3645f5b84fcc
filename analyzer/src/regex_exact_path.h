#ifndef MARADUNE_ANALYZER_REGEX_EXACT_PATH_H_
#define MARADUNE_ANALYZER_REGEX_EXACT_PATH_H_

#include <string_view>
#include <vector>

#include "function_ref.h"
#include "regex.h"

namespace maradune::analyzer {

// A Regex searched with its exact programs only, never the faster wide ones
// it tries first: the reference that path is checked against.
struct RegexExactPath {
  // As re.for_each_match_in(text, windows, visit).
  static void for_each_match_in(const Regex& re, std::string_view text,
                                const std::vector<Regex::Window>& windows,
                                FunctionRef<void(const Regex::Match&)> visit);
};

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_REGEX_EXACT_PATH_H_
