#ifndef MARADUNE_ANALYZER_DIGIT_WINDOWS_H_
#define MARADUNE_ANALYZER_DIGIT_WINDOWS_H_

#include <unicode/uniset.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "regex.h"

namespace maradune::analyzer {

// Byte ranges [begin, end) of a text, in text order.
using TextRanges = std::vector<std::pair<std::size_t, std::size_t>>;

// How far the matches of a pattern reach around their digits, in bytes:
// each match holding a digit spans at most `span` bytes, of which at most
// `before` precede its first digit and at most `after` follow its last.
// Unbounded (all SIZE_MAX) for a pattern that can match without a digit or
// without a bound: its searches take the whole text.
struct DigitReach {
  std::size_t span = SIZE_MAX;
  std::size_t before = SIZE_MAX;
  std::size_t after = SIZE_MAX;

  bool bounded() const { return span != SIZE_MAX; }
  friend bool operator==(const DigitReach&, const DigitReach&) = default;
};

// Sets *windows to the ranges of `text` (valid UTF-8) in which the matches
// of a pattern can lie when each of its matches holds a digit and keeps
// within `reach` (bounded). `digits` are stretches of `text` that together hold
// every digit of it, in order, apart from one another, each beginning and
// ending with a digit.
//
// Guarantees: the windows lie on character boundaries, in order, apart
// from one another (no two touch); every such match, together with the
// character just before it and the one just after it (where there are
// such), lies inside one window and starts before the end of the last
// stretch in it (its starts_before), and that window holds no digit
// besides those of the stretches it was built from.
void digit_windows(std::string_view text, const TextRanges& digits, const DigitReach& reach,
                   std::vector<Regex::Window>* windows);

// The characters the body of every match of a pattern is made of (the
// characters its guards and word tests look at aside). Immutable; safe to
// share between threads.
class MatchChars {
 public:
  // `id` names the set among those whose runs one SearchPlan keeps apart
  // (-1 for none); no match made of them spans fewer than `shortest` bytes.
  explicit MatchChars(const icu::UnicodeSet& chars, int id = -1, std::size_t shortest = 1);
  MatchChars(const MatchChars&) = delete;
  MatchChars& operator=(const MatchChars&) = delete;

  // Whether the ASCII byte `c` (< 0x80) is one of them.
  bool ascii(unsigned char c) const { return (kinds_[c] & kMember) != 0; }
  // Whether `c`, beyond ASCII, is one of them.
  bool beyond_ascii(UChar32 c) const { return any_beyond_ascii_ && set_.contains(c); }
  // All of them; frozen.
  const icu::UnicodeSet& set() const { return set_; }
  int id() const { return id_; }
  std::size_t shortest() const { return shortest_; }

  // What a byte that starts a character tells: an ASCII member, an ASCII
  // digit, or the lead of a character beyond ASCII that may be a member.
  static constexpr std::uint8_t kMember = 1;
  static constexpr std::uint8_t kDigit = 2;
  static constexpr std::uint8_t kMaybe = 4;
  std::uint8_t kind(unsigned char lead) const { return kinds_[lead]; }

 private:
  icu::UnicodeSet set_;
  std::array<std::uint8_t, 256> kinds_{};
  bool any_beyond_ascii_;
  int id_;
  std::size_t shortest_;
};

// Appends to *runs the maximal runs of `chars` in `text` (valid UTF-8),
// in order, that can hold a digit and a match (chars.shortest() bytes at
// least): every such run that holds one of the digits of `digits` is
// among them. `digits` are as digit_windows() takes them.
// Takes time linear in the text, however the stretches and the runs fall.
void digit_runs(std::string_view text, const TextRanges& digits, const MatchChars& chars,
                TextRanges* runs);

// Sets *windows to ranges of `text` as Regex::for_each_match_in takes them
// for a pattern each of whose matches holds a digit, is made of the
// characters `runs` were found for, spans at least `min_bytes` bytes and
// looks at no more than the character just before and just after it: on
// character boundaries, in order, apart from one another (no two touch),
// and such that every such match, together with those two characters
// (where there are such), lies inside one window and starts before its
// starts_before. `runs` are as digit_runs() gives them.
void run_windows(std::string_view text, std::span<const TextRanges::value_type> runs,
                 std::size_t min_bytes, std::vector<Regex::Window>* windows);

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_DIGIT_WINDOWS_H_
