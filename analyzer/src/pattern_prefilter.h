#ifndef MARADUNE_ANALYZER_PATTERN_PREFILTER_H_
#define MARADUNE_ANALYZER_PATTERN_PREFILTER_H_

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "search_plan.h"

namespace maradune::analyzer {

// What each of a fixed list of patterns needs of a text before it can
// match there, learnt from the patterns' syntax once: the required
// characters that every match holds, the fewest bytes a match spans, and
// the characters the matches are made of, for the patterns whose searches
// keep to the runs of those characters. Holds no text; immutable once
// built, so safe to share between threads.
class PatternPrefilter {
 public:
  // The prefilter over every built-in pattern and the phone candidate
  // pattern, built on first use and shared by the whole process.
  static const PatternPrefilter& built_in();

  // The needs of `patterns`; one given more than once is marked shared.
  explicit PatternPrefilter(const std::vector<std::string_view>& patterns);
  PatternPrefilter(const PatternPrefilter&) = delete;
  PatternPrefilter& operator=(const PatternPrefilter&) = delete;

  // What the pattern whose source text is `pattern` needs; nothing (it is
  // searched in the whole of every text) for one not among those given.
  // Its chars live as long as the prefilter.
  PatternNeeds needs(std::string_view pattern) const;

 private:
  std::unordered_map<std::string, PatternNeeds> needs_;
  // Each distinct set of body characters once, so that searches over the
  // same characters share windows.
  std::vector<std::unique_ptr<const MatchChars>> chars_;
};

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_PATTERN_PREFILTER_H_
