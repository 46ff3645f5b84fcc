#ifndef MARADUNE_ANALYZER_PHONE_WINDOWS_H_
#define MARADUNE_ANALYZER_PHONE_WINDOWS_H_

#include <string_view>
#include <vector>

#include "digit_windows.h"
#include "regex.h"

namespace maradune::analyzer {

// Sets *windows to the ranges of `text` (valid UTF-8) in which phone
// candidates can lie, as Regex::for_each_match_in takes them for
// phone_candidate_regex(): on character boundaries, in order, apart from
// one another (no two touch), and such that every candidate, together with
// the character just before it and the one just after it (where there are
// such), lies inside one window and starts before its starts_before.
// `digits` are stretches of `text` that together hold every digit of it,
// in order, apart from one another, each beginning and ending with a digit
// (as SearchPlan::digits() gives them). Takes time linear in the text,
// however the stretches fall.
void phone_windows(std::string_view text, const TextRanges& digits,
                   std::vector<Regex::Window>* windows);

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_PHONE_WINDOWS_H_
