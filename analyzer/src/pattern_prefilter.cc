#include "pattern_prefilter.h"

#include <re2/re2.h>
#include <re2/set.h>

#include <algorithm>
#include <mutex>
#include <utility>

#include "maradune/base/utf8.h"
#include "country_recognizers.h"
#include "general_recognizers.h"
#include "recognizer_table.h"
#include "regex_syntax.h"
#include "required_chars.h"

namespace maradune::analyzer {
namespace {

// Patterns per set. One automaton for all patterns at once has to track
// every combination of their states and rebuilds them faster than it can
// cache them on number-rich text; a few mid-sized sets of alike patterns
// stay cheap, and each set left out saves a pass over the text.
constexpr size_t kGroupSize = 32;
// A slot has at most two entries in its set (the pattern's program and the
// one anchored at the text's start); each window's finds are one word.
static_assert(2 * kGroupSize <= 64);

// Memory for all sets' programs and their lazily built automata, shared
// out evenly; a text that exhausts a set's share only loses the shortcut
// for that set's patterns.
constexpr int64_t kTotalMemory = int64_t{64} << 20;
constexpr int64_t kMinGroupMemory = int64_t{4} << 20;

// A set pays for itself only by ruling patterns out. On a long text whose
// first few kilobytes already hold a match of most of a set's patterns, the
// whole text almost surely does too, and the set's pass is left out: its
// patterns are all searched.
constexpr size_t kProbeBytes = 4096;

}  // namespace

// A set over a few patterns' programs, compiled on its first use: the
// first texts of a process seldom need every set.
struct PatternPrefilter::Group {
  int64_t memory = kMinGroupMemory;
  // When every pattern of the group holds a digit in each match and keeps
  // within `reach` (the widest of its members'), only windows around the
  // text's digits are searched.
  bool around_digits = true;
  DigitReach reach{0, 0, 0};
  std::vector<std::string> programs;
  std::vector<int> slot_of_entry;  // parallel to `programs`
  std::vector<int> slots;          // each slot of the group once

  // The compiled set, or null when it does not compile.
  const RE2::Set* set() const {
    std::call_once(once, [this] {
      RE2::Options options;
      options.set_encoding(RE2::Options::EncodingUTF8);
      options.set_log_errors(false);
      options.set_max_mem(memory);
      auto built = std::make_unique<RE2::Set>(options, RE2::UNANCHORED);
      for (const std::string& program : programs) {
        if (built->Add(program, nullptr) < 0) return;
      }
      if (built->Compile()) compiled = std::move(built);
    });
    return compiled.get();
  }

 private:
  mutable std::once_flag once;
  mutable std::unique_ptr<RE2::Set> compiled;
};

const PatternPrefilter& PatternPrefilter::built_in() {
  static const PatternPrefilter* prefilter = [] {
    std::vector<std::string_view> sources;
    for (const auto* table : {&general_recognizer_rows(), &country_recognizer_rows()}) {
      for (const RecognizerRow& row : *table) {
        for (const PatternRow& p : row.patterns) sources.push_back(p.regex);
      }
    }
    return new PatternPrefilter(sources);
  }();
  return *prefilter;
}

PatternPrefilter::PatternPrefilter(const std::vector<std::string_view>& patterns) {
  // Slots first, with the characters each one requires.
  std::vector<std::string_view> sources;
  std::vector<size_t> span;  // per slot, the most bytes a match spans
  for (std::string_view pattern : patterns) {
    auto [it, added] = slot_of_.emplace(std::string(pattern), static_cast<int>(required_.size()));
    if (!added) continue;
    uint32_t required = 0;
    for (size_t bit = 0; bit < required_chars().size(); ++bit) {
      if (pattern_requires(pattern, required_chars()[bit])) required |= uint32_t{1} << bit;
    }
    required_.push_back(required);
    span.push_back(pattern_max_bytes(pattern));
    DigitReach reach;  // unbounded
    if ((required & kDigitBit) != 0 && span.back() != SIZE_MAX) {
      const CharMargins margins = pattern_char_margins(pattern, required_chars()[0]);
      reach = {span.back(), margins.before, margins.after};
    }
    digit_reach_.push_back(reach);
    group_of_.push_back(-1);
    entry_bits_.push_back(0);
    sources.push_back(pattern);
  }

  // Then the sets, each over patterns that require the same characters, so
  // that a text lacking them skips the whole set. Within those, patterns
  // that span alike many bytes go together: the long counted repetitions,
  // whose states multiply with every other pattern's, then share one set
  // rather than enlarge each.
  std::vector<size_t> order(sources.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Patterns that need no digit share sets whatever else they need: each
  // such set runs on all of a text, and one pass over a few more patterns
  // costs less than another pass.
  auto key = [&](size_t slot) { return required_[slot] & kDigitBit; };
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (key(a) != key(b)) return key(a) < key(b);
    return span[a] < span[b];
  });
  uint32_t group_required = 0;
  size_t in_group = 0;
  for (size_t slot : order) {
    // Each entry is the pattern's own program, guard characters included,
    // with its word tests widened: a pattern with no match has no entry
    // matching either. A match at the text's very start may need the
    // program anchored there instead.
    TranslatedPattern translated;
    std::string error;
    if (!translate_pattern(sources[slot], &translated, &error)) continue;
    if (groups_.empty() || in_group == kGroupSize || key(slot) != group_required) {
      groups_.push_back(std::make_unique<Group>());
      group_required = key(slot);
      in_group = 0;
    }
    ++in_group;
    Group& group = *groups_.back();
    const DigitReach& member = digit_reach_[slot];
    group.around_digits = group.around_digits && member.bounded();
    group.reach = {std::max(group.reach.span, member.span), std::max(group.reach.before, member.before),
                   std::max(group.reach.after, member.after)};
    group_of_[slot] = static_cast<int>(groups_.size() - 1);
    group.slots.push_back(static_cast<int>(slot));
    for (const std::string* program : {&translated.main, &translated.at_start}) {
      if (program->empty()) continue;
      groups_.back()->programs.push_back(widen_word_classes(*program));
      entry_bits_[slot] |= uint64_t{1} << groups_.back()->slot_of_entry.size();
      groups_.back()->slot_of_entry.push_back(static_cast<int>(slot));
    }
  }
  for (size_t slot = 0; slot < group_of_.size(); ++slot) {
    if (group_of_[slot] < 0) ungrouped_.push_back(static_cast<int>(slot));
  }
  digit_groups_ = static_cast<size_t>(
      std::count_if(groups_.begin(), groups_.end(), [](const auto& group) { return group->around_digits; }));
  for (auto& group : groups_) {
    group->memory = std::max(kMinGroupMemory, kTotalMemory / static_cast<int64_t>(groups_.size()));
  }
}

PatternPrefilter::~PatternPrefilter() = default;

int PatternPrefilter::slot(std::string_view pattern) const {
  auto it = slot_of_.find(std::string(pattern));
  return it == slot_of_.end() ? -1 : it->second;
}

DigitReach PatternPrefilter::digit_reach(int slot) const {
  return slot < 0 ? DigitReach() : digit_reach_[static_cast<size_t>(slot)];
}

bool PatternPrefilter::DigitHits::may_match_in(int slot, size_t begin, size_t end) const {
  if (prefilter_ == nullptr || slot < 0) return true;
  const int group = prefilter_->group_of_[static_cast<size_t>(slot)];
  if (group < 0) return true;
  // The group's last window starting at or before `begin`.
  auto after = std::upper_bound(windows_.begin(), windows_.end(), std::make_pair(group, begin),
                                [](const std::pair<int, size_t>& key, const Window& w) {
                                  return key < std::make_pair(w.group, w.begin);
                                });
  if (after == windows_.begin()) return true;
  const Window& w = *(after - 1);
  if (w.group != group || end > w.end) return true;
  return (w.entries & prefilter_->entry_bits_[static_cast<size_t>(slot)]) != 0;
}

void PatternPrefilter::flag(std::string_view text, std::vector<bool>* flags,
                            TextRanges* digit_stretches, DigitHits* hits) const {
  TextRanges own_digits;
  TextRanges& digits = digit_stretches != nullptr ? *digit_stretches : own_digits;
  const uint32_t found = find_required_chars(text, &digits);
  flags->assign(size(), false);
  auto survives = [&](int slot) { return (required_[static_cast<size_t>(slot)] & ~found) == 0; };
  for (int slot : ungrouped_) {
    if (survives(slot)) (*flags)[static_cast<size_t>(slot)] = true;
  }

  // Reserved once for every set's answers: a set reports each of its
  // entries at most once per pass.
  std::vector<int> entries;
  entries.reserve(2 * kGroupSize);
  auto run_set = [&](const RE2::Set& set, std::string_view part) {
    entries.clear();
    RE2::Set::ErrorInfo error;
    return set.Match(re2::StringPiece(part.data(), part.size()), &entries, &error) ||
           error.kind == RE2::Set::kNoError;
  };
  // Flags the slots of the entries found that the required characters
  // leave in; returns how many were not flagged before.
  auto flag_entries = [&](const Group& group) {
    size_t newly = 0;
    for (int entry : entries) {
      const auto slot = static_cast<size_t>(group.slot_of_entry[static_cast<size_t>(entry)]);
      if (!survives(static_cast<int>(slot)) || (*flags)[slot]) continue;
      (*flags)[slot] = true;
      ++newly;
    }
    return newly;
  };
  std::vector<Regex::Window> windows;
  if (hits != nullptr) {
    hits->prefilter_ = this;
    hits->windows_.clear();
  }
  const std::string_view probe = text.substr(0, base::floor_char_boundary(text, kProbeBytes));
  for (size_t g = 0; g < groups_.size(); ++g) {
    const Group& group = *groups_[g];
    // The group's slots that the required characters leave in and that
    // no entry found has flagged yet.
    size_t unflagged = std::count_if(group.slots.begin(), group.slots.end(), survives);
    if (unflagged == 0) continue;
    const RE2::Set* set = group.set();
    bool ran = set != nullptr;
    if (ran && probe.size() < text.size()) {
      const size_t candidates = std::count_if(group.slot_of_entry.begin(), group.slot_of_entry.end(), survives);
      ran = run_set(*set, probe) && entries.size() * 2 < candidates;
    }
    if (ran && group.around_digits) {
      // A match of a pattern that needs a digit, with the characters its
      // word tests look at, lies in one of the windows around the text's
      // digits: the set searches just those, each whole, and so finds
      // every match it would find in the whole text. Once every slot left
      // in is flagged, the windows after hold nothing new.
      digit_windows(text, digits, group.reach, &windows);
      // The sets searched around digits come by growing reach, so those
      // after this one seldom have more windows.
      if (hits != nullptr && hits->windows_.empty()) hits->windows_.reserve(windows.size() * digit_groups_);
      for (const Regex::Window& w : windows) {
        ran = run_set(*set, text.substr(w.begin, w.end - w.begin));
        if (!ran) break;
        if (hits != nullptr) {
          uint64_t found_here = 0;
          for (int entry : entries) found_here |= uint64_t{1} << entry;
          hits->windows_.push_back({static_cast<int>(g), w.begin, w.end, found_here});
        }
        unflagged -= flag_entries(group);
        if (unflagged == 0) break;
      }
    } else if (ran) {
      ran = run_set(*set, text);
      if (ran) flag_entries(group);
    }
    if (!ran) {
      // The set is not worth its pass, does not compile or could not run:
      // every pattern of the group that the required characters leave in
      // stays in.
      for (int slot : group.slots) {
        if (survives(slot)) (*flags)[static_cast<size_t>(slot)] = true;
      }
    }
  }
}

}  // namespace maradune::analyzer
