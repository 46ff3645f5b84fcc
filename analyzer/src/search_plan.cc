/*
 * Decides once per text which searches can run and where, and caches the costly parts. The
 * constructor records which required characters and digit stretches the text holds. scope() and
 * runs_any() compare those against a search's or a recognizer's needs. windows() builds search
 * windows from runs(), which append character runs to one shared pool, and shared_matches() runs a
 * regex at most once per shared pattern. The runs and windows caches drop their other entries when
 * one entry grows past kKeepBeside.
 */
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

// Three required bits give eight combinations a text can hold. Bit f of runnable is set when some
// search's required bits all lie in f: a search needing only kAtBit (2) sets bits 2, 3, 6 and 7,
// giving 0xCC. An empty list keeps the defaults 0xFF and 0.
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
  return needs.chars != nullptr ? Scope::kInRuns : Scope::kWhole;
}

const std::vector<Regex::Match>& SearchPlan::shared_matches(const Regex& regex,
                                                          const PatternNeeds& needs) {
  // The first caller fills the slot for needs.shared. A kSkip scope still stores an empty list, so
  // later callers do not search again.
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
      case Scope::kInRuns:
        regex.for_each_match_in(text_, windows(needs), add);
        break;
    }
  }
  return *matches;
}

// More runs or windows than this, for one search, are not kept beside
// those of others.
constexpr size_t kKeepBeside = 1024;

const std::vector<Regex::Window>& SearchPlan::windows(const PatternNeeds& needs) {
  // Room at once for the keys of the built-in patterns.
  if (windows_.empty()) windows_.reserve(64);
  // Slot 0 is shared by every keyless need, and key k uses slot k + 1. So a hit also needs the
  // same chars and min_bytes.
  const size_t slot = needs.windows_key >= 0 ? static_cast<size_t>(needs.windows_key) + 1 : 0;
  if (slot >= windows_.size()) windows_.resize(slot + 1);
  KeptWindows& kept = windows_[slot];
  if (kept.built && kept.chars == needs.chars && kept.min_bytes == needs.min_bytes) {
    return kept.windows;
  }
  run_windows(text_, runs(*needs.chars), needs.min_bytes, &kept.windows);
  kept.built = true;
  kept.chars = needs.chars;
  kept.min_bytes = needs.min_bytes;
  // Swapping with an empty vector releases the other slots' memory, so only one large list is held
  // at a time.
  if (kept.windows.size() > kKeepBeside) {
    for (KeptWindows& other : windows_) {
      if (&other == &kept) continue;
      other.built = false;
      std::vector<Regex::Window>().swap(other.windows);
    }
  }
  return kept.windows;
}

std::span<const TextRanges::value_type> SearchPlan::runs(const MatchChars& chars) {
  if (runs_.empty()) {
    runs_.reserve(32);
    run_pool_.reserve(64);
  }
  const size_t slot = chars.id() >= 0 ? static_cast<size_t>(chars.id()) + 1 : 0;
  if (slot >= runs_.size()) runs_.resize(slot + 1);
  KeptRuns& kept = runs_[slot];
  if (kept.chars != &chars) {
    size_t begin = run_pool_.size();
    if (chars.holds_digit()) {
      digit_runs(text_, digits_, chars, &run_pool_);
    } else {
      char_runs(text_, chars, &run_pool_);
    }
    // New runs past kKeepBeside erase every earlier run and forget every slot. Example: 100 kept
    // runs plus 2000 new ones leave the pool holding just those 2000, at [0, 2000).
    if (run_pool_.size() - begin > kKeepBeside) {
      run_pool_.erase(run_pool_.begin(), run_pool_.begin() + static_cast<std::ptrdiff_t>(begin));
      for (KeptRuns& other : runs_) other.chars = nullptr;
      begin = 0;
    }
    kept = {&chars, begin, run_pool_.size()};
  }
  return std::span(run_pool_).subspan(kept.begin, kept.end - kept.begin);
}

}  // namespace maradune::analyzer
