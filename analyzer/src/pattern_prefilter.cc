#include "pattern_prefilter.h"

#include "country_recognizers.h"
#include "general_recognizers.h"
#include "recognizer_table.h"
#include "regex_syntax.h"
#include "required_chars.h"

namespace maradune::analyzer {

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
  for (std::string_view pattern : patterns) {
    auto [it, added] = needs_.try_emplace(std::string(pattern));
    if (!added) continue;
    PatternNeeds& needs = it->second;
    for (size_t bit = 0; bit < required_chars().size(); ++bit) {
      if (pattern_requires(pattern, required_chars()[bit])) needs.required |= uint32_t{1} << bit;
    }
    const size_t span = pattern_max_bytes(pattern);
    if ((needs.required & kDigitBit) != 0 && span != SIZE_MAX) {
      const CharMargins margins = pattern_char_margins(pattern, required_chars()[0]);
      needs.reach = {span, margins.before, margins.after};
    }
  }
}

PatternNeeds PatternPrefilter::needs(std::string_view pattern) const {
  auto it = needs_.find(std::string(pattern));
  return it == needs_.end() ? PatternNeeds() : it->second;
}

}  // namespace maradune::analyzer
