#include "search_plan.h"

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <type_traits>

#include "required_chars.h"

namespace maradune::analyzer {

// One bit of RecognizerNeeds::runnable per set of required characters a
// text can hold.
static_assert(std::tuple_size_v<std::remove_cvref_t<decltype(required_chars())>> == 3);

RecognizerNeeds needs_of(const std::vector<PatternNeeds>& searches) {
  RecognizerNeeds all;
  if (searches.empty()) return all;
  all.runnable = 0;
  all.min_bytes = SIZE_MAX;
  for (const PatternNeeds& needs : searches) {
    for (std::uint32_t found = 0; found < 8; ++found) {
      if ((needs.required & ~found) == 0) all.runnable |= std::uint8_t{1} << found;
    }
    all.min_bytes = std::min(all.min_bytes, needs.min_bytes);
  }
  return all;
}

SearchPlan::SearchPlan(std::string_view text)
    : text_(text), found_(find_required_chars(text, &digits_)) {}  // after digits_

SearchPlan::Scope SearchPlan::scope(const PatternNeeds& needs) const {
  if ((needs.required & ~found_) != 0 || text_.size() < needs.min_bytes) return Scope::kSkip;
  return needs.reach.bounded() ? Scope::kAroundDigits : Scope::kWhole;
}

const std::vector<Regex::Match>& SearchPlan::shared_matches(const Regex& regex,
                                                          const PatternNeeds& needs) {
  const auto slot = static_cast<std::size_t>(needs.shared);
  if (slot >= shared_matches_.size()) shared_matches_.resize(slot + 1);
  std::optional<std::vector<Regex::Match>>& matches = shared_matches_[slot];
  if (!matches) {
    matches.emplace();
    auto add = [&](const Regex::Match& m) { matches->push_back(m); };
    switch (scope(needs)) {
      case Scope::kSkip:
        break;
      case Scope::kWhole:
        regex.for_each_match(text_, add);
        break;
      case Scope::kAroundDigits:
        regex.for_each_match_in(text_, windows(needs.reach), add);
        break;
    }
  }
  return *matches;
}

const std::vector<Regex::Window>& SearchPlan::windows(const DigitReach& reach) {
  if (reach != windows_reach_) {
    digit_windows(text_, digits_, reach, &windows_);
    windows_reach_ = reach;
  }
  return windows_;
}

}  // namespace maradune::analyzer
