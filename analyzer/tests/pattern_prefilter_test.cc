#include "pattern_prefilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "country_recognizers.h"
#include "digit_windows.h"
#include "general_recognizers.h"
#include "multiscript_text.h"
#include "recognizer_table.h"
#include "regex.h"
#include "regex_syntax.h"
#include "unicode_sets.h"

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

// A clear flag must mean "no match": for every built-in pattern, whenever
// its own search finds something, the pass has flagged it. Likewise a
// window around digits that the pass's hits rule out for a pattern must
// hold none of its matches. Checked pattern by pattern, so that no later
// step can hide a miss.
void expect_flags_cover_matches(const std::string& text) {
  const PatternPrefilter& prefilter = PatternPrefilter::built_in();
  std::vector<bool> flags;
  TextRanges digits;
  PatternPrefilter::DigitHits hits;
  prefilter.flag(text, &flags, &digits, &hits);
  ASSERT_EQ(flags.size(), prefilter.size());
  std::vector<Regex::Window> windows;
  for (std::string_view source : built_in_sources()) {
    int slot = prefilter.slot(source);
    ASSERT_GE(slot, 0) << source;
    const std::vector<Regex::Match> matches = Regex(source).find_all(text);
    if (!flags[static_cast<size_t>(slot)]) {
      EXPECT_TRUE(matches.empty()) << source << " in «" << text << "»";
      continue;
    }
    const DigitReach reach = prefilter.digit_reach(slot);
    if (!reach.bounded()) continue;
    digit_windows(text, digits, reach, &windows);
    for (const Regex::Match& m : matches) {
      auto w = std::find_if(windows.begin(), windows.end(), [&](const Regex::Window& w) {
        return w.begin <= m.start && m.end <= w.end;
      });
      ASSERT_NE(w, windows.end()) << source << " in «" << text << "»";
      EXPECT_TRUE(hits.may_match_in(slot, w->begin, w->end))
          << source << " at " << m.start << " in «" << text << "»";
    }
  }
}

// Matches that touch the text's edges, or whose boundary needs the
// character before or after them, or that lie among other scripts.
TEST(PatternPrefilterTest, FlagsEveryPatternThatMatchesAtTheEdges) {
  const char* const kTexts[] = {
      "a@b.cd", ".x@b.cd", "é.x@b.cd", "x@b.cd.", "4111 1111 1111 1111", "x4111 1111 1111 1111",
      "4111 1111 1111 1111x", "é078-05-1120", "078-05-1120é", "078-05-1120\u0301",
      "١٢٣-٤٥-٦٧٨٩", "１２３４５６７８９０１", "2024-01-31", "www.example.com", "AB 12 34 56 C",
      "00:1B:44:11:3A:B7", "0x52908400098527886E0F7030069857D2E4169EE7", "K1A 0B1", "k1a0b1",
      "1HGCM82633A004352", "bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdq", "GB82 WEST 1234 5698 7654 32",
  };
  for (const char* text : kTexts) expect_flags_cover_matches(text);
}

// Patterns that need a digit are searched only in windows around the
// text's digits: matches deep inside long prose, next to other scripts and
// to digits of other scripts, and matches split from the next digits by
// just more or less than a window, must all be flagged.
TEST(PatternPrefilterTest, FlagsMatchesFarFromTheTextsEdges) {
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
          expect_flags_cover_matches(text);
          if (::testing::Test::HasFailure()) return;
        }
      }
    }
  }
}

TEST(PatternPrefilterTest, FlagsEveryPatternThatMatchesInGeneratedTexts) {
  testing::MultiscriptText generator(20261212);
  std::set<std::string_view> matched;
  for (int i = 0; i < 400; ++i) {
    const std::string text = generator.paragraph(40 + i % 300, {});
    expect_flags_cover_matches(text);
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
TEST(PatternPrefilterTest, FlagsEveryPatternThatMatchesInLongGeneratedTexts) {
  testing::MultiscriptText generator(20261213);
  for (int i = 0; i < 150; ++i) {
    testing::MultiscriptText::Mix sparse;
    sparse.noise = i % 2 == 0;
    expect_flags_cover_matches(generator.paragraph(600 + static_cast<size_t>(i) * 7, sparse));
    if (::testing::Test::HasFailure()) return;
  }
}

// The pass earns its keep: prose without digits leaves nearly every
// pattern out.
TEST(PatternPrefilterTest, LeavesOutPatternsThatCannotMatch) {
  const PatternPrefilter& prefilter = PatternPrefilter::built_in();
  std::vector<bool> flags;
  prefilter.flag("Le rapport a été envoyé lundi; привет, 東京都 is lovely.", &flags);
  EXPECT_EQ(std::count(flags.begin(), flags.end(), true), 0);
  prefilter.flag("Write to jane.doe@example.com today.", &flags);
  EXPECT_EQ(std::count(flags.begin(), flags.end(), true), 1);
  EXPECT_TRUE(flags[static_cast<size_t>(
      prefilter.slot(R"(\b[a-zA-Z0-9._%+\-]+@[a-zA-Z0-9.\-]+\.[a-zA-Z]{2,}\b)"))]);
}

// Sets are compiled on first use, possibly by several threads at once;
// every thread must see the same flags as a lone one.
TEST(PatternPrefilterTest, ThreadsShareOnePrefilter) {
  testing::MultiscriptText generator(77);
  std::vector<std::string> texts;
  for (int i = 0; i < 64; ++i) texts.push_back(generator.paragraph(200, {}));
  std::vector<std::vector<bool>> want(texts.size());
  {
    PatternPrefilter alone(built_in_sources());
    for (size_t i = 0; i < texts.size(); ++i) alone.flag(texts[i], &want[i]);
  }
  PatternPrefilter shared(built_in_sources());
  std::vector<std::thread> threads;
  std::atomic<int> mismatches{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      std::vector<bool> flags;
      for (size_t k = 0; k < texts.size(); ++k) {
        const size_t i = (k + static_cast<size_t>(t) * 16) % texts.size();
        shared.flag(texts[i], &flags);
        if (flags != want[i]) ++mismatches;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
}

// Hits are told per window and per pattern, whichever of a pattern's
// programs found the match: here one at the text's very start, found only
// by the program anchored there.
TEST(PatternPrefilterTest, HitsTellWhichWindowsHoldMatches) {
  PatternPrefilter prefilter({R"(\b[.0-9]\d{2})", R"(\b\d{2}x)"});
  ASSERT_TRUE(prefilter.digit_reach(0).bounded());
  const std::string text = "123 " + std::string(300, 'a') + " 45 " + std::string(300, 'b') + " 67x";
  std::vector<bool> flags;
  TextRanges digits;
  PatternPrefilter::DigitHits hits;
  prefilter.flag(text, &flags, &digits, &hits);
  EXPECT_EQ(flags, (std::vector<bool>{true, true}));
  std::vector<Regex::Window> windows;
  digit_windows(text, digits, prefilter.digit_reach(0), &windows);
  ASSERT_EQ(windows.size(), 3u);
  const bool want[3][2] = {{true, false}, {false, false}, {false, true}};
  for (size_t w = 0; w < windows.size(); ++w) {
    for (int slot = 0; slot < 2; ++slot) {
      EXPECT_EQ(hits.may_match_in(slot, windows[w].begin, windows[w].end), want[w][slot])
          << "window " << w << ", slot " << slot;
    }
  }
  // Ranges no searched window holds, and patterns without a slot, may
  // always match.
  EXPECT_TRUE(hits.may_match_in(0, 0, text.size()));
  EXPECT_TRUE(hits.may_match_in(-1, windows[1].begin, windows[1].end));
  EXPECT_TRUE(PatternPrefilter::DigitHits().may_match_in(0, 0, 1));
}

TEST(PatternPrefilterTest, SlotsAndFallback) {
  PatternPrefilter prefilter({"a+", "b", "a+"});
  EXPECT_EQ(prefilter.size(), 2u);
  EXPECT_EQ(prefilter.slot("a+"), 0);
  EXPECT_EQ(prefilter.slot("b"), 1);
  EXPECT_EQ(prefilter.slot("c"), -1);
  std::vector<bool> flags;
  prefilter.flag("xbx", &flags);
  EXPECT_EQ(flags, (std::vector<bool>{false, true}));

  // A pattern that cannot be translated is never ruled out.
  PatternPrefilter broken({"a", "x\\by"});
  broken.flag("zzz", &flags);
  EXPECT_EQ(flags, (std::vector<bool>{false, true}));

  // A set too large for its memory is flagged whole, once the characters
  // its patterns require are there.
  std::string too_large = R"(\d{1000})";
  for (int i = 0; i < 6; ++i) too_large += too_large;
  PatternPrefilter huge({too_large, "b"});
  huge.flag("x b", &flags);
  EXPECT_EQ(flags, (std::vector<bool>{false, true}));
  huge.flag("1 x", &flags);
  EXPECT_EQ(flags, (std::vector<bool>{true, false}));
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

TEST(PatternPrefilterTest, LongestMatchInBytes) {
  constexpr size_t kUnbounded = SIZE_MAX;
  struct Case {
    const char* pattern;
    size_t bytes;
  };
  const Case kCases[] = {
      {R"(abc)", 3},
      {R"(é)", 2},
      {R"(\b[0-9]{2}\b)", 2},
      {R"(\d{3})", 12},    // some decimal digits take four bytes
      {R"((?i)k)", 3},     // and K folds to the three-byte Kelvin sign
      {R"(a|bcd|é)", 3},
      {R"((?:ab)?c{2,5})", 7},
      {R"(x\s)", 4},
      {R"([^a])", 4},
      {R"(^a$)", 1},
      {R"([a-z]+)", kUnbounded},
      {R"(a(?:b|c*))", kUnbounded},
      {R"(a{2,})", kUnbounded},
      {R"(a(b)", kUnbounded},  // does not parse
  };
  for (const Case& c : kCases) EXPECT_EQ(pattern_max_bytes(c.pattern), c.bytes) << c.pattern;
}

}  // namespace
}  // namespace maradune::analyzer
