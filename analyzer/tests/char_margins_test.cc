/*
 * Checks pattern_char_margins with the digit set: for each pattern, `before` bounds the bytes a
 * match can hold before its first digit and `after` those after its last, with kNone where there
 * is no bound, no digit or no parse. A table pins known answers, and a random test compiles
 * generated patterns, finds their matches in generated texts from every starting character and
 * checks each match against the margins, using ICU's decimal-digit category as the reference.
 */
#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "maradune/base/utf8.h"
#include "regex.h"
#include "regex_syntax.h"
#include "unicode_sets.h"

namespace maradune::analyzer {
namespace {

// Also marks a match with no digit in the random test.
constexpr size_t kNone = SIZE_MAX;

TEST(CharMarginsTest, DigitMarginsOfPatterns) {
  struct Case {
    const char* pattern;
    size_t before;
    size_t after;
  };
  // Worked answers: in "é\dé" each "é" is two bytes, giving 2 and 2; in "(?:a\d)*" every
  // repetition ends with a digit, giving 1 and 0; in "\d(?:\s?x){0,3}" up to three repetitions of
  // up to 3 + 1 bytes follow the digit, giving 12.
  const Case kCases[] = {
      {R"(\d{3})", 0, 0},
      {R"(\b\d{2}[-\s]?\d{6}\b)", 0, 0},
      {R"(ab\d)", 2, 0},
      {R"(é\dé)", 2, 2},
      {R"((?i)k\d)", 3, 0},  // K folds to the three-byte Kelvin sign
      {R"(x(?:\d|y)z)", 1, 1},
      {R"([a0-9]{3})", 2, 2},  // a digit among letters: "a1a", "aa1", "1aa"
      {R"([A-Za-z]\d{6,12})", 1, 0},
      {R"((?:a\d)*)", 1, 0},
      {R"((?:a\d){2,4}b?)", 1, 1},
      {R"(\d(?:\s?x){0,3})", 0, 12},  // White_Space takes up to three bytes
      {R"(\d+x*)", 0, kNone},
      {R"((?:a|\d)+)", kNone, kNone},
      {R"(a|\d)", 0, 0},
      {R"(abc)", kNone, kNone},  // no match holds a digit
      {R"(a(b)", kNone, kNone},  // does not parse
  };
  for (const Case& c : kCases) {
    const CharMargins m = pattern_char_margins(c.pattern, digit_chars());
    EXPECT_EQ(m.before, c.before) << c.pattern;
    EXPECT_EQ(m.after, c.after) << c.pattern;
  }
}

// Random patterns over a few items, some of which take digits, and random
// texts: every match the matcher finds (from every starting character)
// must keep within the margins, the digits told by ICU's own property.
class PatternGenerator {
 public:
  explicit PatternGenerator(uint64_t seed) : rng_(seed) {}

  // One pattern in four is case-insensitive, where folding can make a letter longer in bytes.
  std::string pattern() { return (roll(4) == 0 ? "(?i)" : "") + sequence(0); }

 private:
  size_t roll(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }

  // Nesting stops at depth 3, which keeps patterns small; at each lower depth an item may become a
  // group or a two-way alternation.
  std::string item(int depth) {
    static const char* const kAtoms[] = {"a", "b", "é", "k", "s", "1", "7", R"(\d)", R"(\d)", "[a0-9]",
                                         "[^a]", ".", R"(\s)", "[x-z5]", "٣", " "};
    if (depth < 3 && roll(5) == 0) return "(?:" + sequence(depth + 1) + ")";
    if (depth < 3 && roll(6) == 0) return "(?:" + sequence(depth + 1) + "|" + sequence(depth + 1) + ")";
    return kAtoms[roll(std::size(kAtoms))];
  }

  std::string sequence(int depth) {
    std::string out;
    for (size_t n = 1 + roll(4); n > 0; --n) {
      out += item(depth);
      // Five rolls in eight add no quantifier; a counted one has a low bound of 0 to 2 and a high
      // bound up to two more, so "{0,0}" can occur.
      switch (roll(8)) {
        case 0: out += "?"; break;
        case 1: out += "*"; break;
        case 2: out += "+"; break;
        case 3: {
          const size_t low = roll(3);
          out += "{" + std::to_string(low) + "," + std::to_string(low + roll(3)) + "}";
          break;
        }
        default: break;
      }
    }
    return out;
  }

  std::mt19937_64 rng_;
};

std::string random_text(std::mt19937_64& rng, size_t chars) {
  // Besides ASCII, the pieces hold case variants and digits and spaces of other scripts that take
  // several bytes, so margins counted in bytes meet multi-byte characters.
  static const char* const kPieces[] = {"a", "b", "k", "K", "s", "ſ", "é", "x", "z", "1", "5", "7",
                                        "٣", "３", "߁", " ", " ", "　", "-", "\n"};
  std::string text;
  for (size_t i = 0; i < chars; ++i) text += kPieces[rng() % std::size(kPieces)];
  return text;
}

bool is_digit_at(std::string_view text, size_t at, size_t* next) {
  int32_t i = static_cast<int32_t>(at);
  UChar32 c;
  U8_NEXT(text.data(), i, static_cast<int32_t>(text.size()), c);
  *next = static_cast<size_t>(i);
  return u_charType(c) == U_DECIMAL_DIGIT_NUMBER;
}

TEST(CharMarginsTest, EveryMatchKeepsWithinTheMargins) {
  const uint64_t seed = 20261212;
  PatternGenerator patterns(seed);
  std::mt19937_64 rng(seed);
  size_t checked = 0;
  for (int p = 0; p < 1500; ++p) {
    const std::string pattern = patterns.pattern();
    const Regex regex(pattern);
    if (!regex.ok()) continue;
    const CharMargins margins = pattern_char_margins(pattern, digit_chars());
    for (int t = 0; t < 8; ++t) {
      const std::string text = random_text(rng, 24);
      // Every character boundary is tried as a start; offsets in the match are relative to `from`,
      // and the loop stops at the first start with no match.
      for (size_t from = 0; from < text.size(); from += base::char_length_at(text, from)) {
        const std::optional<Regex::Match> m = regex.find(std::string_view(text).substr(from));
        if (!m) break;
        const std::string_view match = std::string_view(text).substr(from + m->start, m->end - m->start);
        size_t first = kNone;
        size_t last_end = 0;
        // Records the offset of the first digit and the end of the last one, so the bytes before
        // the first and after the last can be compared with the margins.
        for (size_t i = 0, next = 0; i < match.size(); i = next) {
          if (is_digit_at(match, i, &next)) {
            if (first == kNone) first = i;
            last_end = next;
          }
        }
        if (first == kNone) continue;
        ++checked;
        ASSERT_LE(first, margins.before) << pattern << " in «" << text << "» (seed " << seed << ")";
        ASSERT_LE(match.size() - last_end, margins.after) << pattern << " in «" << text << "» (seed " << seed << ")";
      }
    }
  }
  // Guards against the generator rarely producing matches that hold digits, which would let the
  // test pass without checking anything.
  EXPECT_GT(checked, 10000u);
}

}  // namespace
}  // namespace maradune::analyzer
