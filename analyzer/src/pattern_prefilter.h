#ifndef MARADUNE_ANALYZER_PATTERN_PREFILTER_H_
#define MARADUNE_ANALYZER_PATTERN_PREFILTER_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace maradune::analyzer {

// One pass over a text that tells which of a fixed list of patterns can
// match in it at all, so that the others need not be searched. Holds
// compiled programs only, never text.
//
// Immutable once built; safe to use from several threads at once.
class PatternPrefilter {
 public:
  // The prefilter over every built-in pattern, built on first use and
  // shared by the whole process.
  static const PatternPrefilter& built_in();

  // A prefilter over `patterns` (slot i holds patterns[i]; duplicates share
  // the first one's slot). When a pattern does not translate or the set
  // does not compile, every slot is flagged on every text.
  explicit PatternPrefilter(const std::vector<std::string_view>& patterns);
  ~PatternPrefilter();
  PatternPrefilter(const PatternPrefilter&) = delete;
  PatternPrefilter& operator=(const PatternPrefilter&) = delete;

  // The slot of the pattern whose source text is `pattern`, or -1 when it
  // has none (its searches must always run).
  int slot(std::string_view pattern) const;

  // The number of slots.
  size_t size() const { return slots_; }

  // Resizes *flags to size() and sets flag i for every slot i whose pattern
  // may match somewhere in `text` (valid UTF-8). A clear flag is exact: the
  // slot's pattern has no match in `text`. When the pass cannot run (it
  // ran out of memory), every flag is set.
  void flag(std::string_view text, std::vector<bool>* flags) const;

 private:
  struct Set;

  std::unordered_map<std::string, int> slot_of_;
  size_t slots_ = 0;
  std::vector<int> slot_of_entry_;  // set entry -> slot
  std::unique_ptr<Set> set_;        // null: flag everything
};

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_PATTERN_PREFILTER_H_
