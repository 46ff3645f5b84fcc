#include "pattern_prefilter.h"

#include <re2/re2.h>
#include <re2/set.h>

#include <utility>

#include "country_recognizers.h"
#include "general_recognizers.h"
#include "recognizer_table.h"
#include "regex_syntax.h"

namespace maradune::analyzer {
namespace {

// The set's program and its lazily built automaton for all patterns at
// once need far more than one pattern's budget; 64 MB holds them with room
// for the automaton's cache, and a text that still exhausts it only loses
// the shortcut.
constexpr int64_t kMaxMemory = int64_t{64} << 20;

}  // namespace

struct PatternPrefilter::Set {
  explicit Set(const RE2::Options& options) : set(options, RE2::UNANCHORED) {}
  RE2::Set set;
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
  options.set_max_mem(kMaxMemory);
  auto set = std::make_unique<Set>(options);
  bool ok = true;
  for (std::string_view pattern : patterns) {
    auto [it, added] = slot_of_.emplace(std::string(pattern), static_cast<int>(slots_));
    if (!added) continue;
    ++slots_;
    // The set matches each program exactly as the pattern's own search
    // does, guard characters included, so a pattern with no match has no
    // set entry matching either; a match at the text's very start may need
    // the program anchored there instead.
    TranslatedPattern translated;
    std::string error;
    if (!translate_pattern(pattern, &translated, &error)) {
      ok = false;
      continue;
    }
    for (const std::string* program : {&translated.main, &translated.at_start}) {
      if (program->empty()) continue;
      if (set->set.Add(*program, &error) < 0) ok = false;
      slot_of_entry_.push_back(it->second);
    }
  }
  if (ok && set->set.Compile()) set_ = std::move(set);
}

PatternPrefilter::~PatternPrefilter() = default;

int PatternPrefilter::slot(std::string_view pattern) const {
  auto it = slot_of_.find(std::string(pattern));
  return it == slot_of_.end() ? -1 : it->second;
}

void PatternPrefilter::flag(std::string_view text, std::vector<bool>* flags) const {
  flags->assign(slots_, false);
  std::vector<int> entries;
  RE2::Set::ErrorInfo error;
  if (set_ == nullptr ||
      (!set_->set.Match(re2::StringPiece(text.data(), text.size()), &entries, &error) &&
       error.kind != RE2::Set::kNoError)) {
    flags->assign(slots_, true);
    return;
  }
  for (int entry : entries) (*flags)[static_cast<size_t>(slot_of_entry_[static_cast<size_t>(entry)])] = true;
}

}  // namespace maradune::analyzer
