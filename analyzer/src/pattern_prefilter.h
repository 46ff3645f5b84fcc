#ifndef MARADUNE_ANALYZER_PATTERN_PREFILTER_H_
#define MARADUNE_ANALYZER_PATTERN_PREFILTER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "digit_windows.h"

namespace maradune::analyzer {

// Tells which of a fixed list of patterns can match in a text at all, so
// that the others need not be searched. Two tests, each of which only
// rules out a pattern that cannot match: a pattern every match of which
// holds a digit (or an "@", or a ":") is ruled out by a text without one;
// the rest pass through multi-pattern sets of the patterns' own programs,
// with word tests widened. Holds compiled programs only, never text; the
// sets are compiled on first use.
//
// Immutable once built (but for that compilation); safe to use from
// several threads at once.
class PatternPrefilter {
 public:
  // The prefilter over every built-in pattern, built on first use and
  // shared by the whole process.
  static const PatternPrefilter& built_in();

  // A prefilter over `patterns` (slot i holds patterns[i]; duplicates share
  // the first one's slot). A pattern that does not translate, or whose set
  // does not compile, is flagged on every text.
  explicit PatternPrefilter(const std::vector<std::string_view>& patterns);
  ~PatternPrefilter();
  PatternPrefilter(const PatternPrefilter&) = delete;
  PatternPrefilter& operator=(const PatternPrefilter&) = delete;

  // The slot of the pattern whose source text is `pattern`, or -1 when it
  // has none (its searches must always run).
  int slot(std::string_view pattern) const;

  // The number of slots.
  size_t size() const { return required_.size(); }

  // How far the matches of slot `slot`'s pattern reach around their digits
  // (word tests and anchors aside); unbounded unless every match holds a
  // digit and spans a bounded number of bytes, and for slot -1.
  DigitReach digit_reach(int slot) const;

  // Where one flag() pass looked around a text's digits and which patterns
  // it found there. Byte offsets only; it belongs to the call that made it.
  class DigitHits {
   public:
    // False only when no match of slot `slot`'s pattern, together with the
    // characters just before and after it, lies inside [begin, end): the
    // range lies inside one window the pass searched whole and found no
    // such match in. True otherwise, and for slot -1.
    bool may_match_in(int slot, std::size_t begin, std::size_t end) const;

   private:
    friend class PatternPrefilter;
    struct Window {
      int group;
      std::size_t begin;
      std::size_t end;
      std::uint64_t entries;  // bit i: the group's entry i has a match here
    };
    const PatternPrefilter* prefilter_ = nullptr;
    std::vector<Window> windows_;  // by group, then by begin
  };

  // Resizes *flags to size() and sets flag i for every slot i whose pattern
  // may match somewhere in `text` (valid UTF-8). A clear flag is exact: the
  // slot's pattern has no match in `text`. A set that cannot run on `text`
  // (it ran out of memory) flags all its patterns. When `digits` is
  // given, sets it to stretches that hold every digit of `text`, as
  // digit_windows() takes them; when `hits` is given, records in it the
  // windows searched around those digits and what each held.
  void flag(std::string_view text, std::vector<bool>* flags, TextRanges* digits = nullptr,
            DigitHits* hits = nullptr) const;

 private:
  struct Group;

  std::unordered_map<std::string, int> slot_of_;
  std::vector<uint32_t> required_;  // per slot
  std::vector<DigitReach> digit_reach_;  // per slot
  std::vector<int> group_of_;       // per slot; -1: no set, always flagged
  std::vector<int> ungrouped_;      // the slots with no set
  std::vector<uint64_t> entry_bits_;  // per slot: its entries in its group's set
  std::vector<std::unique_ptr<Group>> groups_;
  size_t digit_groups_ = 0;  // the groups searched around digits
};

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_PATTERN_PREFILTER_H_
