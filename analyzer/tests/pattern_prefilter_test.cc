#include "pattern_prefilter.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "country_recognizers.h"
#include "general_recognizers.h"
#include "multiscript_text.h"
#include "recognizer_table.h"
#include "regex.h"
#include "regex_syntax.h"
#include "required_chars.h"
#include "search_plan.h"
#include "unicode_sets.h"
#include "window_checks.h"

namespace maradune::analyzer {
namespace {

std::vector<std::string_view> built_in_sources() {
  std::vector<std::string_view> sources;
  for (const auto* table : {&general_recognizer_rows(), &country_recognizer_rows()}) {
    for (const RecognizerRow& row : *table) {
      for (const PatternRow& p : row.patterns) sources.push_back(p.regex);
    }
  }
  return sources;
}

// What a call's plan leaves out must hold no match: for every built-in
// pattern, a search the plan skips has no match in the text, and one it
// confines to the windows around the digits finds there exactly what the
// whole-text search finds. Checked pattern by pattern, so that no later
// step can hide a miss.
void expect_plan_covers_matches(const std::string& text) {
  const PatternPrefilter& prefilter = PatternPrefilter::built_in();
  SearchPlan plan(text);
  for (std::string_view source : built_in_sources()) {
    const Regex re(source);
    const std::vector<Regex::Match> matches = re.find_all(text);
    const PatternNeeds needs = prefilter.needs(source);
    switch (plan.scope(needs)) {
      case SearchPlan::Scope::kSkip:
        EXPECT_TRUE(matches.empty()) << source << " in «" << text << "»";
        break;
      case SearchPlan::Scope::kInRuns: {
        const std::vector<Regex::Window> windows = plan.windows(needs);
        testing::expect_well_formed(text, windows);
        testing::expect_held(text, windows, matches, source);
        std::vector<Regex::Match> windowed;
        re.for_each_match_in(text, windows,
                             [&](const Regex::Match& m) { windowed.push_back(m); });
        EXPECT_EQ(windowed, matches) << source << " in «" << text << "»";
        break;
      }
      case SearchPlan::Scope::kWhole:
        EXPECT_EQ(needs.chars, nullptr) << source;
        break;
    }
  }
}

// Matches that touch the text's edges, or whose boundary needs the
// character before or after them, or that lie among other scripts.
TEST(PatternPrefilterTest, CoversEveryMatchAtTheEdges) {
  const char* const kTexts[] = {
      "a@b.cd", ".x@b.cd", "é.x@b.cd", "x@b.cd.", "4111 1111 1111 1111", "x4111 1111 1111 1111",
      "4111 1111 1111 1111x", "é078-05-1120", "078-05-1120é", "078-05-1120\u0301",
      "١٢٣-٤٥-٦٧٨٩", "１２３４５６７８９０１", "2024-01-31", "www.example.com", "AB 12 34 56 C",
      "00:1B:44:11:3A:B7", "0x52908400098527886E0F7030069857D2E4169EE7", "K1A 0B1", "k1a0b1",
      "1HGCM82633A004352", "bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdq", "GB82 WEST 1234 5698 7654 32",
  };
  for (const char* text : kTexts) expect_plan_covers_matches(text);
}

// Patterns that need a digit are searched only in windows around the
// text's digits: matches deep inside long prose, next to other scripts and
// to digits of other scripts, and matches split from the next digits by
// just more or less than a window, must all be found there.
TEST(PatternPrefilterTest, CoversMatchesFarFromTheTextsEdges) {
  const char* const kMatches[] = {
      "GB82 WEST 1234 5698 7654 32", "4111 1111 1111 1111", "078-05-1120", "2024-01-31",
      "bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdq", "١٢٣-٤٥-٦٧٨٩", "１２３４５６７８９０１",
      "AB 12 34 56 C", "0x52908400098527886E0F7030069857D2E4169EE7", "192.168.0.1",
      // Matches reaching far from their only digits: a fixed length of
      // letters, three-byte letters (the Kelvin sign folds to "k"), and the
      // longest address.
      "0xabcdefabcdefabcdefabcdefabcdefabcdefabcd",
      "GB82 \u212A\u212A\u212A\u212A \u212A\u212A\u212A\u212A \u212A\u212A\u212A\u212A "
      "\u212A\u212A\u212A\u212A \u212A\u212A\u212A\u212A \u212A\u212A\u212A\u212A "
      "\u212A\u212A\u212A\u212A \u212A\u212A",
      "bc1qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq",
  };
  const char* const kFillers[] = {"a", "é", "東", " ", "\u0301", ". "};
  for (const char* match : kMatches) {
    for (const char* filler : kFillers) {
      for (size_t before : {0u, 1u, 3u, 17u, 140u, 300u}) {
        for (size_t after : {0u, 2u, 15u, 16u, 17u, 139u, 141u}) {
          std::string text;
          for (size_t i = 0; i < before; ++i) text += filler;
          text += std::string(" ") + match + " ";
          for (size_t i = 0; i < after; ++i) text += filler;
          text += "7";  // digits further on
          expect_plan_covers_matches(text);
          if (::testing::Test::HasFailure()) return;
        }
      }
    }
  }
}

TEST(PatternPrefilterTest, CoversEveryMatchInGeneratedTexts) {
  testing::MultiscriptText generator(20261212);
  std::set<std::string_view> matched;
  for (int i = 0; i < 400; ++i) {
    const std::string text = generator.paragraph(40 + i % 300, {});
    expect_plan_covers_matches(text);
    for (std::string_view source : built_in_sources()) {
      if (!Regex(source).find_all(text).empty()) matched.insert(source);
    }
  }
  // The texts hold a match of nearly every pattern, or the check above
  // would prove little.
  for (std::string_view source : built_in_sources()) EXPECT_TRUE(matched.count(source)) << source;
}

// Longer texts, where the windows around digits leave most of the text
// unsearched: no match may fall outside them.
TEST(PatternPrefilterTest, CoversEveryMatchInLongGeneratedTexts) {
  testing::MultiscriptText generator(20261213);
  for (int i = 0; i < 150; ++i) {
    testing::MultiscriptText::Mix sparse;
    sparse.noise = i % 2 == 0;
    expect_plan_covers_matches(generator.paragraph(600 + static_cast<size_t>(i) * 7, sparse));
    if (::testing::Test::HasFailure()) return;
  }
}

// The plan earns its keep: prose without digits rules out most built-in
// patterns, and a text's characters rule out exactly the patterns that
// need characters it lacks.
TEST(PatternPrefilterTest, LeavesOutPatternsThatCannotMatch) {
  const PatternPrefilter& prefilter = PatternPrefilter::built_in();
  auto searched = [&](std::string_view text) {
    SearchPlan plan(text);
    std::set<std::string_view> left;
    for (std::string_view source : built_in_sources()) {
      if (plan.scope(prefilter.needs(source)) != SearchPlan::Scope::kSkip) left.insert(source);
    }
    return left;
  };
  const std::set<std::string_view> prose =
      searched("Le rapport a été envoyé lundi; привет, 東京都.");
  EXPECT_LT(prose.size() * 5, built_in_sources().size());
  const std::set<std::string_view> mail = searched("Write to jane.doe@example.com today.");
  EXPECT_EQ(mail.size(), prose.size() + 1);
  EXPECT_TRUE(mail.count(R"(\b[a-zA-Z0-9._%+\-]+@[a-zA-Z0-9.\-]+\.[a-zA-Z]{2,}\b)"));
  // Digits of any script count; "٣" is Arabic-Indic three.
  const std::string room(60, 'x');
  EXPECT_EQ(searched("x ٣ y" + room).size(), searched("x 3 y" + room).size());
  EXPECT_GT(searched("x 3 y" + room).size(), prose.size() + 40);
  // Too short a text for any match rules out every pattern.
  EXPECT_TRUE(searched("").empty());
  EXPECT_TRUE(searched("1").empty());
}

// Under which texts a recognizer with these searches can find anything.
TEST(PatternPrefilterTest, NeedsOfARecognizer) {
  constexpr uint32_t kDigit = kDigitBit, kAt = kAtBit, kColon = kColonBit;
  auto with = [](uint32_t required, size_t min_bytes) {
    PatternNeeds needs;
    needs.required = required;
    needs.min_bytes = min_bytes;
    return needs;
  };
  struct Case {
    std::vector<PatternNeeds> searches;
    uint8_t runnable;
    size_t min_bytes;
  };
  const Case kCases[] = {
      {{}, 0xFF, 0},  // no search of its own: always
      {{with(0, 3)}, 0xFF, 3},
      {{with(kDigit, 8)}, 0b10101010, 8},  // any text with a digit
      {{with(kDigit | kAt, 5)}, 0b10001000, 5},
      {{with(kAt, 9), with(kColon, 4)}, 0b11111100, 4},
      {{with(kDigit | kColon, 2), with(kAt | kColon, 7)}, 0b11100000, 2},
  };
  for (const Case& c : kCases) {
    const RecognizerNeeds needs = needs_of(c.searches);
    EXPECT_EQ(needs.runnable, c.runnable) << int{c.runnable};
    EXPECT_EQ(needs.min_bytes, c.min_bytes) << int{c.runnable};
  }
  // The plan reads the bit of the characters its text holds, and its
  // length.
  EXPECT_FALSE(SearchPlan("a@b").runs_any({0b10101010, 0}));
  EXPECT_TRUE(SearchPlan("a@b 7").runs_any({0b10001000, 5}));
  EXPECT_FALSE(SearchPlan("a@b 7").runs_any({0b10001000, 6}));
  EXPECT_FALSE(SearchPlan("").runs_any({0b11111110, 0}));
  EXPECT_FALSE(SearchPlan("").runs_any({0xFF, 1}));
}

// The fewest bytes a match spans: every character takes one at least, and
// what only looks (anchors, word tests) takes none.
TEST(PatternPrefilterTest, ShortestMatchInBytes) {
  struct Case {
    const char* pattern;
    size_t bytes;
  };
  const Case kCases[] = {
      {R"(\b\d{3}-\d{4}\b)", 8}, {R"(^a$)", 1},       {R"(a|bcd)", 1},
      {R"((?:ab)?c{2,5})", 2},    {R"(x*)", 0},         {R"((?i)(?:www\.|ab)\w+)", 3},
      {R"(a(b)", 0},              {R"(é{2})", 2},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(PatternPrefilter({c.pattern}).needs(c.pattern).min_bytes, c.bytes) << c.pattern;
  }
  // A text just long enough for a match keeps the search; one byte shorter
  // rules it out.
  const PatternNeeds needs = PatternPrefilter({R"(\d{3}-\d{4})"}).needs(R"(\d{3}-\d{4})");
  EXPECT_NE(SearchPlan("555-0100").scope(needs), SearchPlan::Scope::kSkip);
  EXPECT_EQ(SearchPlan("55-0100").scope(needs), SearchPlan::Scope::kSkip);
}

TEST(PatternPrefilterTest, NeedsOfEachPattern) {
  PatternPrefilter prefilter({R"(\d{3}-\d{4})", "b", R"(\d{3}-\d{4})", "[a-z]+@x", R"(\d+)"});
  const PatternNeeds phone = prefilter.needs(R"(\d{3}-\d{4})");
  EXPECT_EQ(phone.required, kDigitBit);
  EXPECT_NE(phone.chars, nullptr);
  EXPECT_EQ(phone.shared, 0);  // given twice: its matches are kept for the second search
  EXPECT_EQ(prefilter.needs("b").shared, -1);
  EXPECT_EQ(prefilter.needs("b").required, 0u);
  EXPECT_EQ(prefilter.needs("[a-z]+@x").required, kAtBit);
  EXPECT_NE(prefilter.needs("[a-z]+@x").chars, nullptr);
  EXPECT_EQ(SearchPlan("a@x").scope(prefilter.needs("[a-z]+@x")), SearchPlan::Scope::kInRuns);
  // Matches without a bound on their length keep to their characters too.
  EXPECT_EQ(prefilter.needs(R"(\d+)").required, kDigitBit);
  EXPECT_EQ(SearchPlan("a 12").scope(prefilter.needs(R"(\d+)")), SearchPlan::Scope::kInRuns);
  // A pattern not given needs nothing: it is searched on every text.
  EXPECT_EQ(prefilter.needs("c").required, 0u);
  EXPECT_EQ(SearchPlan("").scope(prefilter.needs("c")), SearchPlan::Scope::kWhole);
  EXPECT_EQ(SearchPlan("no digit").scope(phone), SearchPlan::Scope::kSkip);
  EXPECT_EQ(SearchPlan("digit 1 and more").scope(phone), SearchPlan::Scope::kInRuns);
}

// The characters a match's body is made of, from the syntax: every item's
// characters with its flags applied, nothing for anchors and word tests.
TEST(PatternPrefilterTest, BodyCharacters) {
  struct Case {
    std::string_view pattern;
    std::u32string_view in;   // each must be among them
    std::u32string_view out;  // none may be
  };
  constexpr Case kCases[] = {
      {R"(\d{3}-\d{4})", U"09-\u0663\u0966", U" a.\u00e9"},
      {R"(\b\d{2}\s?\d{2}\b)", U"0 \u00a0\u3000", U"a_-"},
      {R"(^\d+$)", U"5", U"^$\n"},
      {R"((?i)k\d)", U"kK\u212a1", U"jL"},
      {R"([^a-z]\d)", U"A-\u00e9\u4e00 ", U"az"},
      {R"(x.\d)", U"x\u00e9\u20ac ", U"\n"},
      {R"((?s)x.\d)", U"\n", U""},
      {R"(\d(?:ab|c{0,2})[[:upper:]])", U"abcAZ", U"dz"},
  };
  for (const Case& c : kCases) {
    const PatternPrefilter prefilter({c.pattern});
    const MatchChars* chars = prefilter.needs(c.pattern).chars;
    ASSERT_NE(chars, nullptr) << c.pattern;
    for (char32_t ch : c.in) {
      EXPECT_TRUE(chars->set().contains(static_cast<UChar32>(ch))) << c.pattern << " U+" << std::hex
                                                                    << static_cast<int>(ch);
      const bool member = ch < 0x80 ? chars->ascii(static_cast<unsigned char>(ch))
                                    : chars->beyond_ascii(static_cast<UChar32>(ch));
      EXPECT_TRUE(member) << c.pattern;
    }
    for (char32_t ch : c.out) {
      EXPECT_FALSE(chars->set().contains(static_cast<UChar32>(ch))) << c.pattern << " U+"
                                                                     << std::hex
                                                                     << static_cast<int>(ch);
    }
  }
  // Shared by equal sets whose matches hold the same characters.
  const PatternPrefilter prefilter(
      {R"(\d-\d)", R"(\d[-\d])", R"(\d\d)", "[a-z@]+@", "[a-z@]{2}@[a-z@]{9}"});
  EXPECT_EQ(prefilter.needs(R"(\d-\d)").chars, prefilter.needs(R"(\d[-\d])").chars);
  EXPECT_NE(prefilter.needs(R"(\d-\d)").chars, prefilter.needs(R"(\d\d)").chars);
  EXPECT_EQ(prefilter.needs("[a-z@]+@").chars, prefilter.needs("[a-z@]{2}@[a-z@]{9}").chars);
}

// Which searches keep to the runs of their characters: every one whose
// matches hold a digit; one without a digit only where its runs are rare
// in prose, its characters leaving out the space and its matches holding
// "@" or ":" or being longer than words. What a run must hold follows the
// pattern.
TEST(PatternPrefilterTest, WhichSearchesKeepToRuns) {
  struct Case {
    std::string_view pattern;
    bool in_runs;
    bool holds_digit;
    bool needs_held;
  };
  constexpr Case kCases[] = {
      {R"(\d{2}\s?\d{2})", true, true, true},
      {R"([a-z.]+@[a-z.]+)", true, false, true},
      {R"(\b(?:[a-f0-9]{1,4}:){7}[a-f0-9]{1,4}\b)", true, false, true},
      {R"([a-z ]+@[a-z]+)", false, false, false},
      {R"(\b[A-HJ-NPR-Z0-9]{17}\b)", true, false, false},
      {R"((?i)\b[a-z]{12}\b)", true, false, false},
      {R"(\b[a-z]{11}\b)", false, false, false},
      {R"((?:https?://|www\.)[A-Za-z0-9./]+)", false, false, false},
      {R"([a-z ]{20})", false, false, false},
      {"(", false, false, false},
  };
  for (const Case& c : kCases) {
    const PatternPrefilter prefilter({c.pattern});
    const MatchChars* chars = prefilter.needs(c.pattern).chars;
    EXPECT_EQ(chars != nullptr, c.in_runs) << c.pattern;
    if (chars == nullptr) continue;
    EXPECT_EQ(chars->holds_digit(), c.holds_digit) << c.pattern;
    EXPECT_EQ(chars->needs_held(), c.needs_held) << c.pattern;
  }
}

TEST(PatternPrefilterTest, RequiredCharacters) {
  const icu::UnicodeSet at(U'@', U'@');
  struct Case {
    const char* pattern;
    const icu::UnicodeSet& chars;
    bool required;
  };
  const Case kCases[] = {
      {R"(\b\d{3}\b)", digit_chars(), true},
      {R"([0-9])", digit_chars(), true},
      {R"([٠-٩]+)", digit_chars(), true},
      {R"((x|\d)\d)", digit_chars(), true},
      {R"(a|\d)", digit_chars(), false},
      {R"((?:\d)?x)", digit_chars(), false},
      {R"(x\d{0,3})", digit_chars(), false},
      {R"(x\d*)", digit_chars(), false},
      {R"([^a])", digit_chars(), false},
      {R"(.)", digit_chars(), false},
      {R"([0-9a])", digit_chars(), false},
      {R"(\b[a-z]+@[a-z]+\b)", at, true},
      {R"((?i)@)", at, true},
      {R"((?i)[@a])", at, false},
      {R"(x(?:@|\d))", at, false},
      {R"(x\by)", digit_chars(), false},
  };
  for (const Case& c : kCases) EXPECT_EQ(pattern_requires(c.pattern, c.chars), c.required) << c.pattern;
}

}  // namespace
}  // namespace maradune::analyzer
