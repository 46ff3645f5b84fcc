#include "search_plan.h"

#include <tuple>
#include <type_traits>

#include "required_chars.h"

namespace maradune::analyzer {

// One bit per set of required characters a text can hold.
static_assert(std::tuple_size_v<std::remove_cvref_t<decltype(required_chars())>> <= 3);

std::uint8_t runnable_on(const std::vector<PatternNeeds>& searches) {
  if (searches.empty()) return 0xFF;
  std::uint8_t runnable = 0;
  for (std::uint32_t found = 0; found < 8; ++found) {
    for (const PatternNeeds& needs : searches) {
      if ((needs.required & ~found) == 0) runnable |= std::uint8_t{1} << found;
    }
  }
  return runnable;
}

SearchPlan::SearchPlan(std::string_view text)
    : text_(text), found_(find_required_chars(text, &digits_)) {}  // after digits_

SearchPlan::Scope SearchPlan::scope(const PatternNeeds& needs) const {
  if ((needs.required & ~found_) != 0) return Scope::kSkip;
  return needs.reach.bounded() ? Scope::kAroundDigits : Scope::kWhole;
}

const std::vector<Regex::Window>& SearchPlan::windows(const DigitReach& reach) {
  if (reach != windows_reach_) {
    digit_windows(text_, digits_, reach, &windows_);
    windows_reach_ = reach;
  }
  return windows_;
}

}  // namespace maradune::analyzer
