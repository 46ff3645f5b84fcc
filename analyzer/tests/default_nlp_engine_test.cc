/*
 * Checks the default NLP stage's tokenizer against fixed inputs. Each parameterized case runs
 * process() on a fresh engine and compares, in order, every token's text, lowercase form, byte
 * span and stop-word flag. Other tests cover ill-formed UTF-8, input cut inside a multi-byte
 * sequence, token order over a long generated text, and the contents of the default stop-word set.
 * Spans count bytes, so multi-byte characters widen them.
 */
#include "default_nlp_engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace maradune::analyzer {
namespace {

struct ExpectedToken {
  std::string text;
  std::string lowercase;
  // start and end form a half-open byte range into the input: "Hello" in "Hello, World" is 0 to 5.
  uint64_t start;
  uint64_t end;
  bool is_stop_word;
};

struct TokenizeCase {
  const char* name;
  std::string text;
  std::vector<ExpectedToken> tokens;
};

class TokenizeTest : public ::testing::TestWithParam<TokenizeCase> {};

TEST_P(TokenizeTest, YieldsExpectedTokens) {
  const TokenizeCase& c = GetParam();
  DefaultNlpEngine engine;
  NlpOutput out = engine.process(c.text, "en");
  EXPECT_TRUE(out.entities.empty());
  EXPECT_EQ(out.language, "en");
  // ASSERT rather than EXPECT, because the loop indexes both vectors and a size mismatch must stop
  // the test before it reads out of range.
  ASSERT_EQ(out.tokens.size(), c.tokens.size());
  for (size_t i = 0; i < c.tokens.size(); ++i) {
    SCOPED_TRACE(i);
    const Token& got = out.tokens[i];
    const ExpectedToken& want = c.tokens[i];
    EXPECT_EQ(got.text, want.text);
    EXPECT_EQ(got.lowercase, want.lowercase);
    EXPECT_EQ(got.start, want.start);
    EXPECT_EQ(got.end, want.end);
    EXPECT_EQ(got.is_stop_word, want.is_stop_word);
    EXPECT_TRUE(got.annotation.empty());
    // Ties each span to the input: the bytes from start to end must be exactly the token's text,
    // so offsets are in bytes, not characters.
    EXPECT_EQ(c.text.substr(got.start, got.end - got.start), got.text);
  }
}

// The final argument names each instance after the case's name field, so names must be unique and
// made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, TokenizeTest,
    ::testing::Values(
        TokenizeCase{"Empty", "", {}}, TokenizeCase{"PunctuationOnly", " ,.;-'!  \t\n", {}},
        TokenizeCase{"HelloWorld",
                     "Hello, World",
                     {{"Hello", "hello", 0, 5, false}, {"World", "world", 7, 12, false}}},
        TokenizeCase{
            "UnderscoreAndDigitsJoin", "foo_bar42", {{"foo_bar42", "foo_bar42", 0, 9, false}}},
        TokenizeCase{
            "HyphenSplits", "e-mail", {{"e", "e", 0, 1, false}, {"mail", "mail", 2, 6, false}}},
        TokenizeCase{
            "ApostropheSplits", "it's", {{"it", "it", 0, 2, true}, {"s", "s", 3, 4, false}}},
        TokenizeCase{"StopWordAnyCase",
                     "the The THE thé",
                     {{"the", "the", 0, 3, true},
                      {"The", "the", 4, 7, true},
                      {"THE", "the", 8, 11, true},
                      {"thé", "thé", 12, 16, false}}},
        TokenizeCase{"AccentedWordCountsBytes",
                     "café x",
                     {{"café", "café", 0, 5, false}, {"x", "x", 6, 7, false}}},
        TokenizeCase{"ArabicIndicDigits",
                     "\u0661\u0662\u0663",
                     {{"\u0661\u0662\u0663", "\u0661\u0662\u0663", 0, 6, false}}},
        TokenizeCase{"VulgarFractionJoins", "1\u00BD", {{"1\u00BD", "1\u00BD", 0, 3, false}}},
        TokenizeCase{"RomanNumeralLetterNumber", "\u2163x", {{"\u2163x", "\u2173x", 0, 4, false}}},
        // U+0301 COMBINING ACUTE ACCENT is neither Alphabetic nor a number.
        TokenizeCase{"NonAlphabeticCombiningMarkSplits",
                     "Cafe\u0301s",
                     {{"Cafe", "cafe", 0, 4, false}, {"s", "s", 6, 7, false}}},
        TokenizeCase{"GreekFinalSigma",
                     "\u039F\u0394\u039F\u03A3 \u03A3\u0391",
                     {{"\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C2", 0, 8, false},
                      {"\u03A3\u0391", "\u03C3\u03B1", 9, 13, false}}},
        TokenizeCase{"DottedCapitalIGrows", "İP", {{"İP", "i\u0307p", 0, 3, false}}},
        TokenizeCase{"TokenAtTextEnd", "a b", {{"a", "a", 0, 1, true}, {"b", "b", 2, 3, false}}},
        TokenizeCase{"CapitalsLowerCaseTheirForm", "MiXeD", {{"MiXeD", "mixed", 0, 5, false}}}),
    [](const ::testing::TestParamInfo<TokenizeCase>& info) { return info.param.name; });

// Ill-formed bytes separate tokens and never belong to one.
TEST(DefaultNlpEngineTest, IllFormedBytesSeparateTokens) {
  DefaultNlpEngine engine;
  const std::string text =
      "ab\xFF"
      "cd\xC3"
      "ef\xE2\x82"
      "g\xED\xA0\x80h\xF0\x9F";
  // A language code other than "en" is echoed back unchanged. Bad bytes are skipped and never
  // joined to a token: "g" ends at 11 and "h" starts at 14 because the three bytes between them
  // are dropped.
  NlpOutput out = engine.process(text, "xx");
  EXPECT_EQ(out.language, "xx");
  std::vector<std::string> texts;
  std::vector<std::pair<uint64_t, uint64_t>> spans;
  for (const Token& t : out.tokens) {
    texts.emplace_back(t.text);
    spans.emplace_back(t.start, t.end);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"ab", "cd", "ef", "g", "h"}));
  EXPECT_EQ(spans, (std::vector<std::pair<uint64_t, uint64_t>>{
                       {0, 2}, {3, 5}, {6, 8}, {10, 11}, {14, 15}}));
}

TEST(DefaultNlpEngineTest, TruncatedSequenceAtEndIsNotRead) {
  DefaultNlpEngine engine;
  // Each text ends inside a multi-byte sequence; the string_view excludes the
  // rest of the buffer so a read past the end would be caught by sanitizers.
  for (const std::string buffer : {"x\xC3\xA9", "x\xE2\x82\xAC", "x\xF0\x9F\x98\x80"}) {
    // cut runs from 2 to size minus one, so the view keeps "x" and at least one, but never all,
    // bytes of the trailing sequence. That partial sequence must yield no token.
    for (size_t cut = 2; cut < buffer.size(); ++cut) {
      NlpOutput out = engine.process(std::string_view(buffer).substr(0, cut), "en");
      ASSERT_EQ(out.tokens.size(), 1u);
      EXPECT_EQ(out.tokens[0].text, "x");
    }
  }
}

TEST(DefaultNlpEngineTest, TokensAreOrderedNonEmptyAndDisjoint) {
  DefaultNlpEngine engine;
  std::string text;
  // Each round yields three tokens: "Word<i>", "ÉTÉ" and "½". The comma, space, 0xFF byte and
  // hyphen only separate them, giving 6000 tokens in all, with "ÉTÉ" as the second.
  for (int i = 0; i < 2000; ++i) text += "Word" + std::to_string(i) + ", ÉTÉ\xFF-½ ";
  NlpOutput out = engine.process(text, "en");
  ASSERT_EQ(out.tokens.size(), 6000u);
  uint64_t previous_end = 0;
  for (const Token& t : out.tokens) {
    EXPECT_LT(t.start, t.end);
    // GE rather than GT allows spans that touch but forbids overlap or reordering.
    EXPECT_GE(t.start, previous_end);
    previous_end = t.end;
  }
  EXPECT_EQ(out.tokens[1].lowercase, "été");
}

TEST(DefaultNlpEngineTest, StopWordsTable) {
  const auto words = default_stop_words();
  // Entries are lowercase only. Uppercase input is still flagged in StopWordAnyCase because its
  // lowercase form is what matches "the".
  EXPECT_EQ(words.size(), 34u);
  for (const char* w :
       {"a",    "an", "and",  "are", "as",  "at",  "be",    "by",   "for",   "from", "has",  "he",
        "in",   "is", "it",   "its", "of",  "on",  "that",  "the",  "to",    "was",  "were", "will",
        "with", "my", "your", "his", "her", "our", "their", "this", "these", "those"}) {
    EXPECT_TRUE(words.contains(w)) << w;
  }
  EXPECT_FALSE(words.contains("The"));
  EXPECT_TRUE(DefaultNlpEngine().is_ready());
}

}  // namespace
}  // namespace maradune::analyzer
