#include "pattern_prefilter.h"

#include <re2/re2.h>
#include <re2/set.h>
#include <unicode/uniset.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <utility>

#include "country_recognizers.h"
#include "general_recognizers.h"
#include "recognizer_table.h"
#include "regex_syntax.h"
#include "unicode_sets.h"

namespace maradune::analyzer {
namespace {

// Patterns per set. One automaton for all patterns at once has to track
// every combination of their states and rebuilds them faster than it can
// cache them on number-rich text; small groups stay cheap.
constexpr size_t kGroupSize = 8;

// Memory for one group's program and its lazily built automaton; a text
// that exhausts it only loses the shortcut for that group.
constexpr int64_t kGroupMemory = int64_t{8} << 20;

// The characters whose absence rules patterns out, one bit each: the
// classes that many patterns cannot match without.
const std::array<icu::UnicodeSet, 3>& required_chars() {
  static const auto* sets = [] {
    auto* built = new std::array<icu::UnicodeSet, 3>{
        digit_chars(), icu::UnicodeSet(U'@', U'@'), icu::UnicodeSet(U':', U':')};
    for (icu::UnicodeSet& set : *built) set.freeze();
    return built;
  }();
  return *sets;
}

}  // namespace

struct PatternPrefilter::Group {
  explicit Group(const RE2::Options& options) : set(options, RE2::UNANCHORED) {}
  RE2::Set set;
  std::vector<int> slot_of_entry;
};

const PatternPrefilter& PatternPrefilter::built_in() {
  static const PatternPrefilter* prefilter = [] {
    std::vector<std::string_view> sources;
    for (const auto* table : {&general_recognizer_specs(), &country_recognizer_specs()}) {
      for (const RecognizerSpec& row : *table) {
        for (const PatternSpec& p : row.patterns) sources.push_back(p.regex);
      }
    }
    return new PatternPrefilter(sources);
  }();
  return *prefilter;
}

PatternPrefilter::PatternPrefilter(const std::vector<std::string_view>& patterns) {
  RE2::Options options;
  options.set_encoding(RE2::Options::EncodingUTF8);
  options.set_log_errors(false);
  options.set_max_mem(kGroupMemory);
  std::unique_ptr<Group> group;
  bool group_ok = true;
  auto close_group = [&] {
    const int index = static_cast<int>(groups_.size());
    const bool ok = group != nullptr && group_ok && group->set.Compile();
    for (int slot : group ? group->slot_of_entry : std::vector<int>()) {
      group_of_[static_cast<size_t>(slot)] = ok ? index : -1;
    }
    if (ok) groups_.push_back(std::move(group));
    group.reset();
    group_ok = true;
  };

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
    group_of_.push_back(-1);
    sources.push_back(pattern);
  }

  // Then the sets, each over patterns that require the same characters, so
  // that a text lacking them skips the whole set.
  std::vector<int> order(sources.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return required_[static_cast<size_t>(a)] < required_[static_cast<size_t>(b)];
  });
  size_t in_group = 0;
  for (size_t k = 0; k < order.size(); ++k) {
    const int slot = order[k];
    if (in_group > 0 && required_[static_cast<size_t>(slot)] != required_[static_cast<size_t>(order[k - 1])]) {
      close_group();
      in_group = 0;
    }
    // Each entry is the pattern's own program, guard characters included,
    // so a pattern with no match has no entry matching either; a match at
    // the text's very start may need the program anchored there instead.
    TranslatedPattern translated;
    std::string error;
    if (!translate_pattern(sources[static_cast<size_t>(slot)], &translated, &error)) continue;
    if (group == nullptr) group = std::make_unique<Group>(options);
    for (const std::string* program : {&translated.main, &translated.at_start}) {
      if (program->empty()) continue;
      if (group->set.Add(*program, &error) < 0) group_ok = false;
      group->slot_of_entry.push_back(slot);
    }
    if (++in_group == kGroupSize) {
      close_group();
      in_group = 0;
    }
  }
  close_group();
}

PatternPrefilter::~PatternPrefilter() = default;

int PatternPrefilter::slot(std::string_view pattern) const {
  auto it = slot_of_.find(std::string(pattern));
  return it == slot_of_.end() ? -1 : it->second;
}

uint32_t PatternPrefilter::present(std::string_view text) const {
  struct Bits {
    std::array<uint32_t, 128> ascii{};
    std::vector<std::pair<const icu::UnicodeSet*, uint32_t>> beyond_ascii;
  };
  static const Bits* bits = [] {
    auto* built = new Bits;
    const icu::UnicodeSet ascii(0, 0x7F);
    for (size_t bit = 0; bit < required_chars().size(); ++bit) {
      const icu::UnicodeSet& set = required_chars()[bit];
      for (UChar32 c = 0; c < 0x80; ++c) {
        if (set.contains(c)) built->ascii[static_cast<size_t>(c)] |= uint32_t{1} << bit;
      }
      if (!ascii.containsAll(set)) built->beyond_ascii.emplace_back(&set, uint32_t{1} << bit);
    }
    return built;
  }();
  const uint32_t all = (uint32_t{1} << required_chars().size()) - 1;
  uint32_t found = 0;
  const size_t n = text.size();
  size_t i = 0;
  while (i < n && found != all) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      found |= bits->ascii[byte];
      ++i;
      continue;
    }
    UChar32 c;
    U8_NEXT(text.data(), i, n, c);
    if (c < 0) continue;
    for (const auto& [set, bit] : bits->beyond_ascii) {
      if (set->contains(c)) found |= bit;
    }
  }
  return found;
}

void PatternPrefilter::flag(std::string_view text, std::vector<bool>* flags) const {
  const uint32_t found = present(text);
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
  for (size_t g = 0; g < groups_.size(); ++g) {
    if (!group_needed[g]) continue;
    const Group& group = *groups_[g];
    entries.clear();
    RE2::Set::ErrorInfo error;
    const bool matched = group.set.Match(re2::StringPiece(text.data(), text.size()), &entries, &error);
    if (!matched && error.kind != RE2::Set::kNoError) {
      // The pass could not run: every pattern of the group that the
      // required characters leave in stays in.
      for (int slot : group.slot_of_entry) {
        if ((required_[static_cast<size_t>(slot)] & ~found) == 0) (*flags)[static_cast<size_t>(slot)] = true;
      }
      continue;
    }
    for (int entry : entries) {
      const int slot = group.slot_of_entry[static_cast<size_t>(entry)];
      if ((required_[static_cast<size_t>(slot)] & ~found) == 0) (*flags)[static_cast<size_t>(slot)] = true;
    }
  }
}

}  // namespace maradune::analyzer
