#ifndef MARADUNE_ANALYZER_SEARCH_PLAN_H_
#define MARADUNE_ANALYZER_SEARCH_PLAN_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "digit_windows.h"
#include "regex.h"

namespace maradune::analyzer {

// What one search needs of a text before it can match there.
struct PatternNeeds {
  // Bits of required_chars(): every match holds a character of each.
  std::uint32_t required = 0;
  // Every match spans at least this many bytes.
  std::size_t min_bytes = 0;
  // Set when several built-in recognizers search the same pattern: its
  // number among such patterns, under which a call keeps its matches for
  // the next one. -1 for none.
  int shared = -1;
  // What every match's body is made of, when the search runs in the runs
  // of those characters only (see PatternPrefilter); null when unknown
  // or not worth it.
  const MatchChars* chars = nullptr;
  // The same number for searches whose windows are the same (their chars
  // and min_bytes alike) among those one prefilter gave; -1 for none.
  int windows_key = -1;
};

// What all of a recognizer's searches need together: the texts on which at
// least one of them can match.
struct RecognizerNeeds {
  // Bit f is set when one of them can match a text that holds exactly the
  // required characters f.
  std::uint8_t runnable = 0xFF;
  // No match of any of them spans fewer bytes.
  std::size_t min_bytes = 0;
};

// The needs of a recognizer whose searches are `searches`; one with no
// search of its own runs on every text.
RecognizerNeeds needs_of(const std::vector<PatternNeeds>& searches);

// Where the searches of one call run, decided once per call before any
// recognizer runs, from what the text holds: which required characters,
// and where its digits are. Every search it rules out or narrows finds
// nothing outside what it leaves. Holds byte offsets into the text and
// belongs to the call that made it; not for sharing between threads.
class SearchPlan {
 public:
  enum class Scope {
    kSkip,          // no match anywhere in the text
    kWhole,         // search the whole text
    kInRuns,        // search windows(needs) only
  };

  // Scans `text` (valid UTF-8) once.
  explicit SearchPlan(std::string_view text);
  SearchPlan(const SearchPlan&) = delete;
  SearchPlan& operator=(const SearchPlan&) = delete;

  // Where a search with `needs` runs in this call.
  Scope scope(const PatternNeeds& needs) const;

  // Whether any search of a recognizer with `needs` can match in this
  // call's text.
  bool runs_any(const RecognizerNeeds& needs) const {
    return (needs.runnable >> found_ & 1) != 0 && text_.size() >= needs.min_bytes;
  }

  // The required characters the text holds, as bits of required_chars().
  std::uint32_t found() const { return found_; }

  // Stretches of the text that together hold every digit of it, as
  // digit_runs() and phone_windows() take them.
  const TextRanges& digits() const { return digits_; }

  // The windows of the text around the runs of needs.chars for a search
  // with `needs` whose scope() is kInRuns, as run_windows() gives them.
  // Valid until the next call.
  const std::vector<Regex::Window>& windows(const PatternNeeds& needs);

  // The matches of `regex`, whose needs are `needs` (shared), where
  // scope(needs) says: found by the first recognizer that asks, and kept
  // for the others that search the same pattern in this call.
  const std::vector<Regex::Match>& shared_matches(const Regex& regex, const PatternNeeds& needs);

 private:
  // The runs of `chars` that can hold a match, as digit_runs() or
  // char_runs() gives them; valid until the next call.
  std::span<const TextRanges::value_type> runs(const MatchChars& chars);

  std::string_view text_;
  TextRanges digits_;    // filled by the scan that sets found_
  std::uint32_t found_;  // the required characters the text holds
  // The runs and windows built so far: by MatchChars::id() and
  // PatternNeeds::windows_key, each with what it was built from, so that
  // searches over the same characters share runs and those alike share
  // windows. A large list is not kept beside others, so that the plan's
  // size stays near the text's.
  struct KeptRuns {
    const MatchChars* chars = nullptr;
    std::size_t begin = 0;  // in run_pool_
    std::size_t end = 0;
  };
  struct KeptWindows {
    bool built = false;
    const MatchChars* chars = nullptr;
    std::size_t min_bytes = 0;
    std::vector<Regex::Window> windows;
  };
  std::vector<KeptRuns> runs_;
  TextRanges run_pool_;
  std::vector<KeptWindows> windows_;  // slot 0 for needs without a key
  // By PatternNeeds::shared; the outer list grows as patterns are asked for.
  std::vector<std::optional<std::vector<Regex::Match>>> shared_matches_;
};

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_SEARCH_PLAN_H_
