#include "pattern_prefilter.h"

#include <re2/re2.h>
#include <re2/set.h>
#include <unicode/uniset.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <utility>

#include "maradune/base/utf8.h"
#include "country_recognizers.h"
#include "general_recognizers.h"
#include "recognizer_table.h"
#include "regex_syntax.h"
#include "unicode_sets.h"

namespace maradune::analyzer {
namespace {

// Patterns per set. One automaton for all patterns at once has to track
// every combination of their states and rebuilds them faster than it can
// cache them on number-rich text; a few mid-sized sets of alike patterns
// stay cheap, and each set left out saves a pass over the text.
constexpr size_t kGroupSize = 32;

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

// Digits this close together are looked at as one stretch of digits: a
// window per digit would cost a set pass each.
constexpr size_t kDigitGap = 16;

// The characters whose absence rules patterns out, one bit each: the
// classes that many patterns cannot match without. Bit 0, the digits, also
// tells where matches can lie.
const std::array<icu::UnicodeSet, 3>& required_chars() {
  static const auto* sets = [] {
    auto* built = new std::array<icu::UnicodeSet, 3>{
        digit_chars(), icu::UnicodeSet(U'@', U'@'), icu::UnicodeSet(U':', U':')};
    for (icu::UnicodeSet& set : *built) set.freeze();
    return built;
  }();
  return *sets;
}

constexpr uint32_t kDigitBit = 1;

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
  for (std::string_view pattern : patterns) {
    auto [it, added] = slot_of_.emplace(std::string(pattern), static_cast<int>(required_.size()));
    if (!added) continue;
    uint32_t required = 0;
    for (size_t bit = 0; bit < required_chars().size(); ++bit) {
      if (pattern_requires(pattern, required_chars()[bit])) required |= uint32_t{1} << bit;
    }
    required_.push_back(required);
    DigitReach reach;
    if ((required & kDigitBit) != 0 && (reach.span = pattern_max_bytes(pattern)) != SIZE_MAX) {
      const CharMargins margins = pattern_char_margins(pattern, required_chars()[0]);
      reach.before = std::min(margins.before, reach.span - 1);
      reach.after = std::min(margins.after, reach.span - 1);
    } else {
      reach = DigitReach();
    }
    digit_reach_.push_back(reach);
    group_of_.push_back(-1);
    sources.push_back(pattern);
  }

  // Then the sets, each over patterns that require the same characters, so
  // that a text lacking them skips the whole set. Within those, patterns
  // that span alike many bytes go together: the long counted repetitions,
  // whose states multiply with every other pattern's, then share one set
  // rather than enlarge each.
  std::vector<size_t> order(sources.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::vector<size_t> reach(sources.size());
  for (size_t slot = 0; slot < sources.size(); ++slot) reach[slot] = pattern_max_bytes(sources[slot]);
  // Patterns that need no digit share sets whatever else they need: each
  // such set runs on all of a text, and one pass over a few more patterns
  // costs less than another pass.
  auto key = [&](size_t slot) { return required_[slot] & kDigitBit; };
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (key(a) != key(b)) return key(a) < key(b);
    return reach[a] < reach[b];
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
    for (const std::string* program : {&translated.main, &translated.at_start}) {
      if (program->empty()) continue;
      groups_.back()->programs.push_back(widen_word_classes(*program));
      groups_.back()->slot_of_entry.push_back(static_cast<int>(slot));
    }
  }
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

uint32_t PatternPrefilter::present(std::string_view text, TextRanges* digits) const {
  struct Bits {
    std::array<uint32_t, 128> ascii{};
    // The sets with members beyond ASCII, and the first two bytes of
    // those members' UTF-8 forms: most characters are passed over on
    // these two bytes without being decoded.
    std::vector<std::pair<const icu::UnicodeSet*, uint32_t>> beyond_ascii;
    std::array<std::array<bool, 64>, 64> leads{};  // [lead - 0xC0][second - 0x80]
  };
  static const Bits* bits = [] {
    auto* built = new Bits;
    for (size_t bit = 0; bit < required_chars().size(); ++bit) {
      const icu::UnicodeSet& set = required_chars()[bit];
      bool beyond = false;
      for (int32_t r = 0; r < set.getRangeCount(); ++r) {
        for (UChar32 c = set.getRangeStart(r); c <= set.getRangeEnd(r); ++c) {
          if (c < 0x80) {
            built->ascii[static_cast<size_t>(c)] |= uint32_t{1} << bit;
            continue;
          }
          uint8_t utf8[4];
          int32_t length = 0;
          U8_APPEND_UNSAFE(utf8, length, c);
          built->leads[utf8[0] - 0xC0u][utf8[1] - 0x80u] = true;
          beyond = true;
        }
      }
      if (beyond) built->beyond_ascii.emplace_back(&set, uint32_t{1} << bit);
    }
    return built;
  }();
  const Bits& b = *bits;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  uint32_t found = 0;
  digits->clear();
  auto digit_at = [digits](size_t start, size_t end) {
    if (!digits->empty() && start <= digits->back().second + kDigitGap) {
      digits->back().second = end;
    } else {
      digits->emplace_back(start, end);
    }
  };
  size_t i = 0;
  while (i < n) {
    const unsigned char lead = bytes[i];
    if (lead < 0x80) {
      found |= b.ascii[lead];
      if ((b.ascii[lead] & kDigitBit) != 0) digit_at(i, i + 1);
      ++i;
    } else if (lead < 0xC0 || i + 1 >= n || !b.leads[lead - 0xC0u][bytes[i + 1] & 0x3Fu]) {
      // The text is well-formed, so a lead byte's length is its character's.
      i += std::max<std::size_t>(1, base::lead_byte_length(lead));
    } else {
      const size_t start = i;
      UChar32 c;
      U8_NEXT(bytes, i, n, c);
      if (c < 0) continue;
      for (const auto& [set, bit] : b.beyond_ascii) {
        if (!set->contains(c)) continue;
        found |= bit;
        if ((bit & kDigitBit) != 0) digit_at(start, i);
      }
    }
  }
  return found;
}

void PatternPrefilter::flag(std::string_view text, std::vector<bool>* flags,
                            TextRanges* digit_stretches) const {
  TextRanges own_digits;
  TextRanges& digits = digit_stretches != nullptr ? *digit_stretches : own_digits;
  const uint32_t found = present(text, &digits);
  flags->assign(size(), false);
  std::vector<bool> group_needed(groups_.size(), false);
  for (size_t slot = 0; slot < size(); ++slot) {
    if ((required_[slot] & ~found) != 0) continue;
    if (group_of_[slot] < 0) {
      (*flags)[slot] = true;
    } else {
      group_needed[static_cast<size_t>(group_of_[slot])] = true;
    }
  }

  std::vector<int> entries;
  auto run_set = [&](const RE2::Set& set, std::string_view part) {
    entries.clear();
    RE2::Set::ErrorInfo error;
    return set.Match(re2::StringPiece(part.data(), part.size()), &entries, &error) ||
           error.kind == RE2::Set::kNoError;
  };
  // A match of a pattern that needs a digit, with the characters its word
  // tests look at, lies in one of the windows around the text's digits:
  // the set searches just those, each whole, and so finds every match it
  // would find in the whole text.
  std::vector<int> found_entries;
  std::vector<Regex::Window> windows;
  auto run_around_digits = [&](const RE2::Set& set, const DigitReach& reach) {
    found_entries.clear();
    digit_windows(text, digits, reach, &windows);
    for (const Regex::Window& w : windows) {
      if (!run_set(set, text.substr(w.begin, w.end - w.begin))) return false;
      found_entries.insert(found_entries.end(), entries.begin(), entries.end());
    }
    entries.swap(found_entries);
    return true;
  };
  const std::string_view probe = text.substr(0, base::floor_char_boundary(text, kProbeBytes));
  for (size_t g = 0; g < groups_.size(); ++g) {
    if (!group_needed[g]) continue;
    const Group& group = *groups_[g];
    auto survives = [&](int slot) { return (required_[static_cast<size_t>(slot)] & ~found) == 0; };
    const RE2::Set* set = group.set();
    bool ran = set != nullptr;
    if (ran && probe.size() < text.size()) {
      const size_t candidates = std::count_if(group.slot_of_entry.begin(), group.slot_of_entry.end(), survives);
      ran = run_set(*set, probe) && entries.size() * 2 < candidates;
    }
    ran = ran && (group.around_digits ? run_around_digits(*set, group.reach) : run_set(*set, text));
    if (!ran) {
      // The set is not worth its pass, does not compile or could not run:
      // every pattern of the group that the required characters leave in
      // stays in.
      for (int slot : group.slot_of_entry) {
        if (survives(slot)) (*flags)[static_cast<size_t>(slot)] = true;
      }
      continue;
    }
    for (int entry : entries) {
      const int slot = group.slot_of_entry[static_cast<size_t>(entry)];
      if (survives(slot)) (*flags)[static_cast<size_t>(slot)] = true;
    }
  }
}

}  // namespace maradune::analyzer
