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

// The characters the body of every match of a pattern is made of (the
// characters its guards and word tests look at aside). Immutable; safe to
// share between threads.
class MatchChars {
 public:
  // `id` names the set among those whose runs one SearchPlan keeps apart
  // (-1 for none); no match made of them spans fewer than `shortest` bytes.
  // Every match holds one of `held`; null for a digit, whose runs are
  // found from a text's digit stretches (digit_runs()), and an empty set
  // when matches need no character in particular.
  explicit MatchChars(const icu::UnicodeSet& chars, int id = -1, std::size_t shortest = 1,
                      const icu::UnicodeSet* held = nullptr);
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
  // Whether every match holds a digit (no `held` was given).
  bool holds_digit() const { return holds_digit_; }
  // Whether a run needs one of the held characters to hold a match.
  bool needs_held() const { return needs_held_; }
  // Whether a character beyond ASCII among them may be a held one.
  bool held_beyond_ascii() const { return held_beyond_ascii_; }
  // The ASCII byte that is the one held character, when there is one such;
  // -1 otherwise.
  int held_byte() const { return held_byte_; }

  // What a byte that starts a character tells: an ASCII member, an ASCII
  // member among the held characters, or the lead of a character beyond
  // ASCII that may be a member.
  static constexpr std::uint8_t kMember = 1;
  static constexpr std::uint8_t kHeld = 2;
  static constexpr std::uint8_t kMaybe = 4;
  std::uint8_t kind(unsigned char lead) const { return kinds_[lead]; }

 private:
  icu::UnicodeSet set_;
  std::array<std::uint8_t, 256> kinds_{};
  bool any_beyond_ascii_;
  bool holds_digit_;
  bool needs_held_;
  bool held_beyond_ascii_;  // then any member beyond ASCII is taken for one
  int held_byte_ = -1;
  int id_;
  std::size_t shortest_;
};

// Appends to *runs the maximal runs of `chars` in `text` (valid UTF-8),
// in order, that can hold a digit and a match (chars.shortest() bytes at
// least): every such run that holds one of the digits of `digits` is
// among them. `digits` are stretches of `text` that together hold every
// digit of it, in order, apart from one another, each beginning and ending
// with a digit (as SearchPlan::digits() gives them). Takes time linear in
// the text, however the stretches and the runs fall.
void digit_runs(std::string_view text, const TextRanges& digits, const MatchChars& chars,
                TextRanges* runs);

// Appends to *runs the maximal runs of `chars` in `text` (valid UTF-8), in
// order, that can hold a match: chars.shortest() bytes at least, and
// holding one of the held characters where chars.needs_held(). Takes time
// linear in the text, and looks at few of its bytes where such runs are
// rare.
void char_runs(std::string_view text, const MatchChars& chars, TextRanges* runs);

// Sets *windows to ranges of `text` as Regex::for_each_match_in takes them
// for a pattern each of whose matches is made of the characters `runs`
// were found for (and holds what they hold), spans at least `min_bytes` bytes and
// looks at no more than the character just before and just after it: on
// character boundaries, in order, apart from one another (no two touch;
// windows a few dozen bytes apart are joined into one),
// and such that every such match, together with those two characters
// (where there are such), lies inside one window and starts before its
// starts_before. `runs` are as digit_runs() or char_runs() give them.
void run_windows(std::string_view text, std::span<const TextRanges::value_type> runs,
                 std::size_t min_bytes, std::vector<Regex::Window>* windows);

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_DIGIT_WINDOWS_H_
