#ifndef MARADUNE_ANALYZER_REGEX_H_
#define MARADUNE_ANALYZER_REGEX_H_

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "function_ref.h"

namespace maradune::analyzer {

// A compiled regular expression with Unicode-aware classes: \d is any
// decimal digit (Nd), \s any White_Space character, \w any Alphabetic, Mark,
// Nd, connector punctuation or join control character, and \b the boundary
// between such word characters and anything else (the text's edges count as
// non-word). Alternation is leftmost-first, (?i) folds case by Unicode simple
// case folding, offsets are bytes. Matching time is linear in the text
// length for every pattern.
//
// \b may stand only at the very start of a pattern (after inline flags) and
// at its very end; a pattern with \b anywhere else, or next to an item that
// can match nothing, is refused with an error. So is a greedy unbounded
// repetition other than + of an item that prefers to match nothing, such
// as (a??)* or (|b){2,}.
//
// Immutable once built; safe to use from several threads at once. The
// exact form of a pattern's large Unicode classes compiles on the first
// search whose match reaches beyond ASCII; should that ever fail, the
// search throws InternalFault rather than miss matches.
class Regex {
 public:
  struct Match {
    std::size_t start;
    std::size_t end;
    friend bool operator==(const Match&, const Match&) = default;
  };

  // A range [begin, end) of a text to search, and an offset no match in
  // it starts at or after.
  struct Window {
    std::size_t begin;
    std::size_t end;
    std::size_t starts_before;
  };

  // The longest pattern for_call() accepts, in bytes. Translating a class
  // such as \w costs about 25 KB per byte of pattern, so this keeps even a
  // refused pattern near 50 MB.
  static constexpr std::size_t kMaxCallPatternBytes = 2048;

  // Compiles `pattern`, a pattern of the program. Never throws for a bad
  // pattern: check ok(). The compiled program is shared with every Regex
  // of the same source text in the process. A moved-from Regex is not ok()
  // and matches nothing.
  explicit Regex(std::string_view pattern);

  // Compiles `pattern` as it arrives with a call, such as an entry of a
  // caller's allow list. It is refused (not ok(), with the reason in
  // error()) when longer than kMaxCallPatternBytes or when its classes
  // expand beyond what one call may spend on them; the compiled program
  // belongs to this Regex alone and is released with it.
  static Regex for_call(std::string_view pattern);
  Regex(Regex&&) noexcept;
  Regex& operator=(Regex&&) noexcept;
  ~Regex();

  bool ok() const;
  // The reason the pattern was refused; empty when ok().
  const std::string& error() const;
  // The pattern's source text, exactly as given.
  const std::string& pattern() const;

  // The non-overlapping leftmost-first matches over `text` in text order,
  // each search starting where the previous match ended. `text` must be
  // valid UTF-8. Empty when !ok().
  std::vector<Match> find_all(std::string_view text) const;

  // Calls `visit` with each match find_all() would return, in order,
  // without holding them all at once.
  void for_each_match(std::string_view text, FunctionRef<void(const Match&)> visit) const;

  // Calls `visit` with each match for_each_match(text, visit) finds, in
  // order, searching only `windows` of `text`: ranges on character
  // boundaries, in order and apart, such that every match, together with
  // the character just before it and the one just after it (where there
  // are such), lies inside one of them and starts before its
  // starts_before. Anchors and word tests still see the whole text.
  void for_each_match_in(std::string_view text, const std::vector<Window>& windows,
                         FunctionRef<void(const Match&)> visit) const;

  // The leftmost-first match in `text`, if any. `text` must be valid UTF-8.
  std::optional<Match> find(std::string_view text) const;

 private:
  Regex(std::string_view pattern, bool shared);

  // `exact` starts the scan on the exact programs (see regex.cc).
  void scan(std::string_view text, const Window* windows, std::size_t count, bool exact,
            FunctionRef<void(const Match&)> visit) const;

  friend struct RegexExactPath;

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_REGEX_H_
