#include "regex.h"

#include <gtest/gtest.h>
#include <re2/re2.h>
#include <unicode/uniset.h>

#include <cctype>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace maradune::analyzer {
namespace {

using Spans = std::vector<std::pair<size_t, size_t>>;

Spans spans_of(const std::string& pattern, const std::string& text) {
  Regex re(pattern);
  EXPECT_TRUE(re.ok()) << pattern << ": " << re.error();
  Spans out;
  for (const Regex::Match& m : re.find_all(text)) out.emplace_back(m.start, m.end);
  return out;
}

struct Case {
  const char* what;
  const char* pattern;
  const char* text;
  Spans expected;
};

class RegexCaseTest : public ::testing::TestWithParam<Case> {};

TEST_P(RegexCaseTest, FindsExpectedSpans) {
  const Case& c = GetParam();
  EXPECT_EQ(spans_of(c.pattern, c.text), c.expected) << c.what;
}

// Byte offsets throughout: é, д and ½ take two bytes, ٣ two, ３ and 号
// three, K (Kelvin sign) three.
INSTANTIATE_TEST_SUITE_P(
    Unicode, RegexCaseTest,
    ::testing::Values(
        Case{"Arabic-Indic and full-width digits are digits", R"(\d+)", "a٣٤b３", {{1, 5}, {6, 9}}},
        Case{"fractions, superscripts and Roman numerals are not digits", R"(\d)", "½²Ⅻ", {}},
        Case{"a combining mark continues a word", R"(\w+)", "e\u0301x y", {{0, 4}, {5, 6}}},
        Case{"zero-width joiner is a word character", R"(\w+)", "a\u200Db", {{0, 5}}},
        Case{"vulgar fraction is not a word character", R"(\w+)", "1½2", {{0, 1}, {3, 4}}},
        Case{"Roman numeral is a word character", R"(\w+)", "Ⅻ", {{0, 3}}},
        Case{"underscore is a word character", R"(\b\d{3}\b)", "_123 123_ 123", {{10, 13}}},
        Case{"no boundary between a CJK letter and digits", R"(\b\d{3}\b)", "号123 号 123", {{11, 14}}},
        Case{"no boundary between Cyrillic and digits", R"(\b\d{3}\b)", "д123 д-123", {{9, 12}}},
        Case{"no boundary before a combining mark", R"(\b\d{3}\b)", "123\u0301 123", {{6, 9}}},
        Case{"boundary next to a superscript", R"(\b\d{3}\b)", "²123²", {{2, 5}}},
        Case{"no-break space and ideographic space are white space", R"(\s)", "a\u00A0b\u3000",
             {{1, 3}, {4, 7}}},
        Case{"Mongolian vowel separator and zero-width space are not", R"(\s)", "\u180E\u200B", {}},
        Case{"case folding reaches the Kelvin sign", R"((?i)k)", "\u212A", {{0, 3}}},
        Case{"case folding reaches long s", R"((?i)[a-z]+)", "\u017F", {{0, 2}}},
        Case{"no case folding without the flag", R"([A-Z]+)", "\u212A", {}},
        Case{"adjacent matches share a neighbour", R"(\b\d{3}\b)", "123-456 789", {{0, 3}, {4, 7}, {8, 11}}},
        Case{"matches at the text's start and end", R"(\b\d{3}\b)", "123", {{0, 3}}},
        Case{"a run too long has no inner boundary", R"(\b\d{3}\b)", "123456", {}},
        Case{"non-word first character needs a word character before it", R"(\b\-\d\b)", "-1 a-1 --1",
             {{4, 6}}},
        Case{"mixed first class: the earliest start wins", R"(\b[a-z.]+@[a-z]+\b)", "a.b@x .c@y",
             {{0, 5}, {7, 10}}},
        Case{"mixed last item: each alternative checks its own end", R"((?i)\b(?:a\#|a)\b)", "a#b a# A",
             {{0, 2}, {4, 5}, {7, 8}}},
        Case{"mixed first item of a word list", R"((?i)\b(?:\#a|b\#|c)\b)", "c#a b# #a C",
             {{0, 1}, {1, 3}, {10, 11}}},
        Case{"one-character word list matches in a row", R"((?i)\b(?:a|\#)\b)", "a a#a",
             {{0, 1}, {2, 3}, {3, 4}, {4, 5}}},
        Case{"empty matches advance one character", R"(x*)", "ab", {{0, 0}, {1, 1}, {2, 2}}},
        Case{"no empty match where the previous match ended", R"(a*)", "aab", {{0, 2}, {3, 3}}},
        Case{"leftmost-first alternation", R"(ab|abc)", "abc", {{0, 2}}},
        Case{"optional items at the edge", R"(\b(?:(?:25[0-5]|2[0-4]\d|[01]?\d?\d)\.){3}(?:25[0-5]|2[0-4]\d|[01]?\d?\d)\b)",
             "ip 192.168.0.1 and 256.1.1.1 and 1.2.3.4.5", {{3, 14}, {33, 40}}},
        Case{"capturing groups do not change the match", R"(\b((4\d{3})|(5\d{3}))[- ]?(\d{4})\b)",
             "4111-1111 5555 5555", {{0, 9}, {10, 19}}},
        Case{"a mixed repetition is both the first and the last item", R"(\b[\d.]+\b)", "3 .3. 3.3",
             {{0, 1}, {3, 4}, {6, 9}}},
        Case{"a non-word repetition is both the first and the last item", R"(\b[#@]+\b)", "a@#b @",
             {{1, 3}}},
        Case{"a lazy mixed repetition at both edges", R"(\b[a.]+?\b)", "a.b", {{0, 1}, {1, 2}}},
        Case{"a folded repetition at both edges of a word", R"((?i)\b(?:a|ǅ{1,3})\b)", "@ǅ/ǆǄ",
             {{1, 3}, {4, 8}}},
        Case{"the previous match's last character is the boundary's neighbour", R"(\b-a)", "x-a-a",
             {{1, 3}, {3, 5}}},
        Case{"a loop of an item that prefers nothing, once or more", R"((?:a??)+b)", "aab", {{0, 3}}}),
    // Named after the case's description in CamelCase, so ctest can address it.
    [](const ::testing::TestParamInfo<Case>& info) {
      std::string name;
      bool word_start = true;
      for (const char* p = info.param.what; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\'') continue;  // "text's" reads Texts
        if (!std::isalnum(c)) {
          word_start = true;
        } else {
          name += word_start ? static_cast<char>(std::toupper(c)) : static_cast<char>(c);
          word_start = false;
        }
      }
      return name;
    });

TEST(RegexTest, KeepsTheSourceText) {
  Regex re(R"((?i)\b[A-Z]{2}\d{2}\b)");
  ASSERT_TRUE(re.ok());
  EXPECT_EQ(re.pattern(), R"((?i)\b[A-Z]{2}\d{2}\b)");
}

TEST(RegexTest, MovedFromMatchesNothing) {
  Regex a("x");
  Regex b(std::move(a));
  EXPECT_FALSE(a.ok());  // NOLINT(bugprone-use-after-move): the moved-from state is defined
  EXPECT_TRUE(a.find_all("x").empty());
  EXPECT_FALSE(a.find("x").has_value());
  EXPECT_EQ(b.find_all("x").size(), 1u);
}

TEST(RegexTest, FindReturnsTheFirstMatch) {
  Regex re(R"(\b\d{2}\b)");
  auto m = re.find("x 12 34");
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(*m, (Regex::Match{2, 4}));
  EXPECT_FALSE(re.find("123").has_value());
}

TEST(RegexTest, RefusesWhatItCannotRunExactly) {
  const char* refused[] = {
      R"(a\bb)",      // boundary inside the pattern
      R"(\Ba)",       // non-boundary
      R"(\b\d*\b)",   // a pattern that can match nothing
      R"(\b[a.]?b)",   // an optional edge item of both kinds
      R"(\ba|b\b)",   // boundary inside an alternative
      R"((?-u)\w)",   // ASCII-only mode
      R"(()",         // unclosed group
      R"([a-)",       // unclosed class
      R"(a{2,1})",    // bad repetition range
      R"(\p{NoSuchClass})",
      R"((\w*?)*[^s])",      // an unbounded loop of an item that prefers nothing
      R"((?:a??|b){2,}c)",
  };
  for (const char* pattern : refused) {
    Regex re(pattern);
    EXPECT_FALSE(re.ok()) << pattern;
    EXPECT_FALSE(re.error().empty()) << pattern;
    EXPECT_TRUE(re.find_all("ab").empty()) << pattern;
  }
}

TEST(RegexTest, HexEscapesBeyondUnicodeAreRefused) {
  // Eight hex digits once overflowed the parser's accumulator and wrapped
  // into a small code point, so these compiled and matched U+0000.
  const char* refused[] = {
      R"(\x{80000041})", R"([\x{FFFFFFFF}-a])", R"(\U80000000)", R"(\x{110000})", R"(\x{D800})",
  };
  for (const char* pattern : refused) {
    Regex re(pattern);
    EXPECT_FALSE(re.ok()) << pattern;
    EXPECT_NE(re.error().find("not a Unicode scalar value"), std::string::npos) << re.error();
    EXPECT_FALSE(re.find(std::string_view("\0A", 2)).has_value()) << pattern;
  }
  Regex top(R"(\x{0010FFFF}|\U0010FFFE)");
  ASSERT_TRUE(top.ok()) << top.error();
  EXPECT_EQ(top.find_all("\xF4\x8F\xBF\xBF\xF4\x8F\xBF\xBE").size(), 2u);
}

std::string repeated(std::string_view unit, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += unit;
  return out;
}

TEST(RegexTest, PerCallPatternsAreBounded) {
  // A caller's 32 KB pattern of \w once took seconds and about 1 GB before
  // RE2 refused it.
  const std::size_t limit = Regex::kMaxCallPatternBytes;
  struct Case {
    std::string pattern;
    const char* refusal;  // null: compiles
  } cases[] = {
      {std::string(limit, 'a'), nullptr},
      {std::string(limit + 1, 'a'), "pattern too long: 2049 bytes"},
      {repeated("\\w", 16000), "pattern too long: 32000 bytes"},
      {R"((?i)\w+@\w+\.\w{2,})", nullptr},
      {repeated("\\w", 50), nullptr},
      {repeated("\\w", 100), "pattern too large"},
      {repeated("\\w", limit / 2), "pattern too large"},
  };
  for (const Case& c : cases) {
    const auto started = std::chrono::steady_clock::now();
    const Regex re = Regex::for_call(c.pattern);
    const auto took = std::chrono::steady_clock::now() - started;
    if (c.pattern.size() > limit) {
      // Refused on its length alone, before any translation.
      EXPECT_LT(took, std::chrono::milliseconds(500)) << c.pattern.substr(0, 20);
    }
    if (c.refusal == nullptr) {
      EXPECT_TRUE(re.ok()) << re.error();
    } else {
      EXPECT_FALSE(re.ok());
      EXPECT_EQ(re.error().rfind(c.refusal, 0), 0u) << re.error();
    }
  }
  // Within the limits a per-call pattern matches as the shared kind does.
  const Regex call = Regex::for_call(R"(\b\d{3}\b)");
  const Regex shared(R"(\b\d{3}\b)");
  EXPECT_EQ(call.find_all("1 234 5678 901"), shared.find_all("1 234 5678 901"));
  EXPECT_EQ(call.find_all("1 234 5678 901").size(), 2u);
}

// A pattern whose exact program outgrows the memory budget is refused when
// made, though the wide program it searches with first would fit; one
// within it matches beyond ASCII as on it.
TEST(RegexTest, ExactProgramBeyondTheBudgetIsRefusedWhenMade) {
  const Regex refused(R"(\w{1000})");
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "pattern too large - compile failed");
  const Regex kept(R"(\w{300})");
  ASSERT_TRUE(kept.ok()) << kept.error();
  EXPECT_EQ(kept.find_all(std::string(301, 'a')), (std::vector<Regex::Match>{{0, 300}}));
  EXPECT_EQ(kept.find_all(" " + repeated("é", 301)), (std::vector<Regex::Match>{{1, 601}}));
}

// Threads that first need a shared pattern's exact programs at the same
// time all get the same, complete matches.
TEST(RegexTest, ExactProgramsCompileOnceAcrossThreads) {
  const Regex re(R"(\b\d{2}[\w-]{1,3}\b)");  // a pattern no other test compiles
  ASSERT_TRUE(re.ok()) << re.error();
  const std::string text = "12ab 34é-x ٣٤éé 56 78--- 90x";
  const std::vector<Regex::Match> want{{0, 4}, {5, 11}, {12, 20}, {30, 33}};
  std::vector<std::vector<Regex::Match>> got(8);
  std::vector<std::thread> threads;
  for (auto& out : got) threads.emplace_back([&re, &text, &out] { out = re.find_all(text); });
  for (std::thread& t : threads) t.join();
  for (const auto& out : got) EXPECT_EQ(out, want);
}

// The wide programs resolve case folding themselves for ASCII, on the
// ground that RE2 folds a character beyond ASCII to an ASCII one exactly
// where ICU's case closure does (the Kelvin sign and the long s).
TEST(RegexTest, FoldingBeyondAsciiReachesTheAsciiLettersIcuNames) {
  RE2::Options options;
  options.set_case_sensitive(false);
  const RE2 beyond_ascii(R"([\x{80}-\x{10FFFF}])", options);
  ASSERT_TRUE(beyond_ascii.ok());
  const icu::UnicodeSet ascii(0, 0x7F);
  for (UChar32 c = 0; c < 0x80; ++c) {
    icu::UnicodeSet closure(c, c);
    closure.closeOver(USET_CASE_INSENSITIVE);
    closure.removeAllStrings();
    const std::string text(1, static_cast<char>(c));
    EXPECT_EQ(RE2::FullMatch(text, beyond_ascii), !ascii.containsAll(closure)) << c;
  }
}

TEST(RegexTest, WordListEscapesAreLiterals) {
  // The characters a word list escapes stay literal characters.
  EXPECT_EQ(spans_of(R"((?i)\b(?:a\.b|c\+\+|d\&e\~f\#g)\b)", "a.b axb C++x d&e~f#g"),
            (Spans{{0, 3}, {8, 11}, {13, 20}}));
}

// Every unbounded shape of the built-in patterns on input built to make a
// backtracking engine take quadratic or exponential time.
TEST(RegexTest, HostileInputTakesLinearTime) {
  struct Hostile {
    const char* pattern;
    std::string text;
  };
  std::string dots;
  for (int i = 0; i < 200000; ++i) dots += "a.";
  std::string spaced;
  for (int i = 0; i < 200000; ++i) spaced += "1 ";
  const Hostile cases[] = {
      {R"(\b[a-zA-Z0-9._%+\-]+@[a-zA-Z0-9.\-]+\.[a-zA-Z]{2,}\b)", dots + "@"},
      {R"(\b[a-zA-Z0-9._%+\-]+@[a-zA-Z0-9.\-]+\.[a-zA-Z]{2,}\b)", "a@" + dots + "_"},
      {R"(\+?\(?\d[\d\-\.\s()]{6,}\d)", spaced + "x"},
      {R"((?:https?://|www\.)[A-Za-z0-9._~:/?#@!$&'()*+,;=%\-\[\]]+)", "http://" + dots},
      {R"((?i)\b[A-Z]{2}\d{2}(?:[ ]?[A-Z0-9]){11,30}\b)", "AB12" + spaced},
      {R"(\b(?:bc1|ltc1)[ac-hj-np-z02-9]{8,87}\b)", std::string(400000, 'q')},
  };
  for (const Hostile& h : cases) {
    Regex re(h.pattern);
    ASSERT_TRUE(re.ok()) << re.error();
    auto start = std::chrono::steady_clock::now();
    re.find_all(h.text);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 2.0) << h.pattern;
  }
}

}  // namespace
}  // namespace maradune::analyzer
