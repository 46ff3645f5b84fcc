#include "context.h"

#include <gtest/gtest.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <chrono>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "default_nlp_engine.h"
#include "maradune/analyzer/unicode_case.h"
#include "multiscript_text.h"

namespace maradune::analyzer {
namespace {

constexpr uint64_t kMaxCount = std::numeric_limits<uint64_t>::max();

// A text with its tokens, which borrow from it and from the stage's output,
// so all three live together. Not movable: a short string's bytes move.
struct Tokenized {
  explicit Tokenized(std::string s)
      : text(std::move(s)), out(DefaultNlpEngine().process(text, "en")) {}
  Tokenized(const Tokenized&) = delete;
  operator const std::vector<Token>&() const { return out.tokens; }  // NOLINT

  const std::string text;
  const NlpOutput out;
};

Tokenized tokenize(std::string text) { return Tokenized(std::move(text)); }

Detection detection_at(uint64_t start, uint64_t end, std::vector<std::string> context,
                       double score) {
  Detection d;
  d.entity_type = "PHONE_NUMBER";
  d.context = std::move(context);
  d.start = start;
  d.end = end;
  d.score = score;
  MatchExplanation e;
  e.recognizer_name = "TestRecognizer";
  e.raw_score = score;
  e.score = score;
  d.explanation = e;
  return d;
}

struct WindowCase {
  const char* name;
  std::string text;
  std::string detected;  // the detection spans its first occurrence in `text`
  std::vector<std::string> context;
  std::vector<std::string> request;
  std::optional<std::string> hit;
  ContextSettings params = {};
};

class WindowTest : public ::testing::TestWithParam<WindowCase> {};

// Both ways of finding the window, from the token list and by reading the
// text before the detection where the window allows it.
TEST_P(WindowTest, RaisesExactlyOnHit) {
  const WindowCase& c = GetParam();
  const size_t at = c.text.find(c.detected);
  ASSERT_NE(at, std::string::npos);
  for (const bool scan : {false, true}) {
    if (scan && !context_fits_text_scan(c.params)) continue;
    SCOPED_TRACE(scan ? "text scan" : "token list");
    std::vector<Detection> detections = {
        detection_at(at, at + c.detected.size(), c.context, 0.5)};
    if (scan) {
      enhance_with_context_in_text(detections, c.text, c.request, c.params);
    } else {
      enhance_with_context(detections, tokenize(c.text), c.request, c.params);
    }
    const Detection& d = detections[0];
    if (c.hit) {
      EXPECT_EQ(d.score, 0.5 + c.params.boost);
      EXPECT_EQ(d.explanation->score, d.score);
      EXPECT_EQ(d.explanation->context_word, c.hit);
    } else {
      EXPECT_EQ(d.score, 0.5);
      EXPECT_EQ(d.explanation->score, 0.5);
      EXPECT_FALSE(d.explanation->context_word.has_value());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowTest,
    ::testing::Values(
        WindowCase{"WordJustBefore", "phone: 555", "555", {"phone"}, {}, "phone"},
        WindowCase{"FifthTokenBack", "Phone a b c d 555", "555", {"phone"}, {}, "phone"},
        WindowCase{"SixthTokenBack", "Phone a b c d e 555", "555", {"phone"}, {}, std::nullopt},
        WindowCase{
            "StopWordsCount", "phone the of and is it 555", "555", {"phone"}, {}, std::nullopt},
        WindowCase{"StopWordsCanHit", "call the 555", "555", {"the"}, {}, "the"},
        WindowCase{"OverlappingTokenNeverCounts", "x555 y", "555", {"x555"}, {}, std::nullopt},
        WindowCase{"TokenEndingInsideDetectionNeverCounts",
                   "phone55 5",
                   "55 5",
                   {"phone55"},
                   {},
                   std::nullopt},
        WindowCase{
            "TokenAfterNotSearchedByDefault", "555 phone", "555", {"phone"}, {}, std::nullopt},
        WindowCase{"TokenAfterWithTokensAfter",
                   "555 a phone",
                   "555",
                   {"phone"},
                   {},
                   "phone",
                   {0.35, 0.4, 5, 2}},
        WindowCase{"TokenAfterBeyondTokensAfter",
                   "555 a phone",
                   "555",
                   {"phone"},
                   {},
                   std::nullopt,
                   {0.35, 0.4, 5, 1}},
        WindowCase{"HugeTokensAfterSaturates",
                   "555 a b phone",
                   "555",
                   {"phone"},
                   {},
                   "phone",
                   {0.35, 0.4, 5, kMaxCount}},
        WindowCase{"HugeTokensBefore",
                   "phone a b c d e f g 555",
                   "555",
                   {"phone"},
                   {},
                   "phone",
                   {0.35, 0.4, kMaxCount, 0}},
        WindowCase{
            "NoTokensBefore", "phone 555", "555", {"phone"}, {}, std::nullopt, {0.35, 0.4, 0, 0}},
        WindowCase{"BothSidesLowerCased", "TELEPHONE: 555", "555", {"Telephone"}, {}, "telephone"},
        WindowCase{"FirstWindowTokenWins", "beta alpha 555", "555", {"alpha", "beta"}, {}, "beta"},
        WindowCase{
            "WindowHitBeatsRequestWord", "phone 555", "555", {"tel", "phone"}, {"tel"}, "phone"},
        WindowCase{
            "RequestWordHitsWithoutText", "nothing here 555", "555", {"phone"}, {"PHONE"}, "phone"},
        WindowCase{"FirstContextWordGivenByCaller",
                   "555",
                   "555",
                   {"tel", "phone"},
                   {"phone", "tel"},
                   "tel"},
        WindowCase{
            "RequestWordNeverSearchedInText", "call 555", "555", {"phone"}, {"call"}, std::nullopt},
        WindowCase{"MultiWordContextNeverInText",
                   "phone number 555",
                   "555",
                   {"phone number"},
                   {},
                   std::nullopt},
        WindowCase{"MultiWordContextViaRequest",
                   "555",
                   "555",
                   {"phone number"},
                   {"Phone Number"},
                   "phone number"},
        WindowCase{"NoTokensAtAll", "", "", {"phone"}, {}, std::nullopt},
        WindowCase{
            "TokenHoldingDetectionNeverCounts", "phone abc", "bc", {"abc"}, {}, std::nullopt},
        WindowCase{"GreekFinalSigmaBothSides",
                   "\u039F\u0394\u039F\u03A3 555",
                   "555",
                   {"\u039F\u0394\u039F\u03A3"},
                   {},
                   "\u03BF\u03B4\u03BF\u03C2"},
        // The Kelvin sign is the one non-ASCII character that lowers to
        // ASCII, in a token or in a word.
        WindowCase{"KelvinSignTokenMeetsAsciiWord", "\u212AEY: 555", "555", {"key"}, {}, "key"},
        WindowCase{"KelvinSignWordMeetsAsciiToken", "Key: 555", "555", {"\u212Aey"}, {}, "key"},
        WindowCase{"KelvinSignTokenMeetsMixedList",
                   "\u212Aey 555",
                   "555",
                   {"\u0421\u041D\u0418\u041B\u0421", "KEY"},
                   {},
                   "key"},
        WindowCase{"FullwidthLettersStayApart",
                   "\uFF33\uFF33\uFF2E 555",
                   "555",
                   {"ssn", "SSN"},
                   {},
                   std::nullopt},
        WindowCase{"DottedCapitalIKeepsItsDot", "\u0130D 555", "555", {"id"}, {}, std::nullopt},
        WindowCase{"DottedCapitalIMeetsDottedWord",
                   "\u0130D 555",
                   "555",
                   {"id", "\u0130d"},
                   {},
                   "i\u0307d"},
        WindowCase{"CyrillicBothSides",
                   "\u0421\u041D\u0418\u041B\u0421: 555",
                   "555",
                   {"ssn", "\u0441\u043D\u0438\u043B\u0441"},
                   {},
                   "\u0441\u043D\u0438\u043B\u0441"},
        WindowCase{
            "LetterBeforeAsciiJoinsToken", "\u00E9phone 555", "555", {"phone"}, {}, std::nullopt},
        WindowCase{
            "UnderscoreJoinsToken", "tel_phone 555", "555", {"phone", "tel"}, {}, std::nullopt},
        WindowCase{"DigitsJoinToken", "phone2 555", "555", {"phone"}, {}, std::nullopt},
        WindowCase{"CombiningMarkSeparates", "phone\u0301 555", "555", {"phone"}, {}, "phone"},
        WindowCase{"RequestWordLoweredInMixedList",
                   "nothing 555",
                   "555",
                   {"SSN", "\u0441\u043D\u0438\u043B\u0441"},
                   {"\u0421\u041D\u0418\u041B\u0421"},
                   "\u0441\u043D\u0438\u043B\u0441"}),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return info.param.name; });

// Each detection is judged on its own; tokens inside another detection count.
TEST(ContextTest, TokensInsideEarlierDetectionCount) {
  const std::string text = "phone 555 666";
  std::vector<Detection> detections = {detection_at(6, 9, {"555"}, 0.5),
                                       detection_at(10, 13, {"555"}, 0.5)};
  enhance_with_context(detections, tokenize(text), {}, {});
  EXPECT_EQ(detections[0].score, 0.5);
  EXPECT_EQ(detections[1].score, 0.85);
}

// An empty span overlaps only a token that holds it strictly inside.
TEST(ContextTest, EmptySpanDetection) {
  const Tokenized tokens = tokenize("phone abc");
  std::vector<Detection> detections = {detection_at(6, 6, {"abc", "phone"}, 0.5),
                                       detection_at(7, 7, {"abc"}, 0.5),
                                       detection_at(7, 7, {"phone"}, 0.5)};
  enhance_with_context(detections, tokens, {}, {});
  EXPECT_EQ(detections[0].explanation->context_word, "phone");
  EXPECT_FALSE(detections[1].explanation->context_word.has_value());
  EXPECT_EQ(detections[2].explanation->context_word, "phone");
}

struct ScoreCase {
  double old_score;
  double new_score;
};

class ScoreTest : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(ScoreTest, ExactArithmetic) {
  const ScoreCase& c = GetParam();
  std::vector<Detection> detections = {detection_at(6, 9, {"phone"}, c.old_score)};
  detections[0].explanation->raw_score = 0.123;
  enhance_with_context(detections, tokenize("phone 555"), {}, {});
  const Detection& d = detections[0];
  EXPECT_EQ(d.score, c.new_score);
  EXPECT_EQ(d.explanation->score, c.new_score);
  EXPECT_EQ(d.explanation->raw_score, 0.123);
  if (!std::isnan(c.old_score) && !std::isinf(c.old_score)) {
    EXPECT_EQ(d.explanation->context_gain, c.new_score - c.old_score);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScoreTest,
    ::testing::Values(ScoreCase{0.1, 0.44999999999999996}, ScoreCase{0.3, 0.6499999999999999},
                      ScoreCase{0.05, 0.4}, ScoreCase{0.0, 0.4}, ScoreCase{-3.0, 0.4},
                      ScoreCase{-std::numeric_limits<double>::infinity(), 0.4}, ScoreCase{0.7, 1.0},
                      ScoreCase{0.75, 1.0}, ScoreCase{0.9999, 1.0},
                      ScoreCase{std::numeric_limits<double>::quiet_NaN(), 1.0}),
    // Named after the old score: Old0_05, OldMinus3, OldMinusInf, OldNan.
    [](const ::testing::TestParamInfo<ScoreCase>& info) {
      const double old = info.param.old_score;
      if (std::isnan(old)) return std::string("OldNan");
      if (std::isinf(old)) return std::string(old < 0 ? "OldMinusInf" : "OldInf");
      std::string digits = std::to_string(std::fabs(old));
      digits.erase(digits.find_last_not_of('0') + 1);
      if (digits.back() == '.') digits.pop_back();
      for (char& c : digits) {
        if (c == '.') c = '_';
      }
      return (old < 0 ? "OldMinus" : "Old") + digits;
    });

TEST(ContextTest, ArithmeticIsPlainDoubles) {
  // Guards against contraction or reordering: the values above come from
  // exactly old + 0.35 with no further rounding.
  volatile double old = 0.1;
  EXPECT_EQ(old + 0.35, 0.44999999999999996);
  EXPECT_LT(0.05 + 0.35, 0.4);
}

TEST(ContextTest, MinScoreFloorAndCustomBoost) {
  std::vector<Detection> detections = {detection_at(6, 9, {"phone"}, 0.2),
                                       detection_at(6, 9, {"phone"}, 0.6)};
  enhance_with_context(detections, tokenize("phone 555"), {}, {0.1, 0.5, 5, 0});
  EXPECT_EQ(detections[0].score, 0.5);
  EXPECT_EQ(detections[0].explanation->context_gain, 0.5 - 0.2);
  EXPECT_EQ(detections[1].score, 0.6 + 0.1);
}

TEST(ContextTest, ScoreAtOrAboveOneIsLeftAlone) {
  std::vector<Detection> detections = {
      detection_at(6, 9, {"phone"}, 1.0), detection_at(6, 9, {"phone"}, 1.5),
      detection_at(6, 9, {"phone"}, std::numeric_limits<double>::infinity())};
  enhance_with_context(detections, tokenize("phone 555"), {"phone"}, {});
  for (const Detection& d : detections) {
    EXPECT_FALSE(d.explanation->context_word.has_value());
    EXPECT_EQ(d.explanation->context_gain, 0.0);
    EXPECT_EQ(d.explanation->score, d.score);
  }
  EXPECT_EQ(detections[0].score, 1.0);
  EXPECT_EQ(detections[1].score, 1.5);
}

TEST(ContextTest, NoContextWordsNeverRaised) {
  std::vector<Detection> detections = {detection_at(6, 9, {}, 0.5)};
  enhance_with_context(detections, tokenize("phone 555"), {"phone", ""}, {});
  EXPECT_EQ(detections[0].score, 0.5);
}

TEST(ContextTest, WithoutExplanationOnlyScoreChanges) {
  std::vector<Detection> detections = {detection_at(6, 9, {"phone"}, 0.5)};
  detections[0].explanation.reset();
  detections[0].metadata = std::map<std::string, std::string>{{"k", "v"}};
  enhance_with_context(detections, tokenize("phone 555"), {}, {});
  EXPECT_EQ(detections[0].score, 0.85);
  EXPECT_FALSE(detections[0].explanation.has_value());
  EXPECT_EQ(detections[0].context, std::vector<std::string>{"phone"});
  EXPECT_EQ(detections[0].metadata.size(), 1u);
}

TEST(ContextTest, HitReplacesEarlierContextWord) {
  std::vector<Detection> detections = {detection_at(6, 9, {"phone"}, 0.5)};
  detections[0].explanation->context_word = "older";
  enhance_with_context(detections, tokenize("phone 555"), {}, {});
  EXPECT_EQ(detections[0].explanation->context_word, "phone");
}

// The straightforward reading of the window rule, one linear scan per
// detection, against which the binary-searched window is checked.
std::optional<std::string> reference_hit(const Detection& d, const std::vector<Token>& tokens,
                                         const std::vector<std::string>& words,
                                         const ContextSettings& p) {
  const size_t n = tokens.size();
  size_t y = 0;
  for (const Token& t : tokens) y += t.end <= d.start ? 1 : 0;
  size_t t = n;
  for (size_t i = 0; i < n; ++i) {
    if (tokens[i].start >= d.end) {
      t = i;
      break;
    }
  }
  std::vector<size_t> window;
  for (size_t i = y >= p.tokens_before ? y - p.tokens_before : 0; i < y; ++i) window.push_back(i);
  for (size_t i = t; i < n && i - t < p.tokens_after; ++i) window.push_back(i);
  for (size_t i : window) {
    const Token& tok = tokens[i];
    if (tok.start < d.end && d.start < tok.end) continue;
    for (const std::string& w : words) {
      if (tok.lowercase == w) return w;
    }
  }
  return std::nullopt;
}

TEST(ContextTest, MatchesLinearReferenceOnRandomText) {
  std::mt19937 rng(7);
  const std::vector<std::string> vocab = {"a", "b", "c", "d", "e", "f", "g", "h"};
  for (int round = 0; round < 20; ++round) {
    std::string text;
    for (int i = 0; i < 300; ++i) {
      text += vocab[rng() % vocab.size()];
      text += (rng() % 3 == 0) ? ", " : " ";
    }
    const Tokenized tokenized = tokenize(text);
    const std::vector<Token>& tokens = tokenized;
    const ContextSettings params{0.35, 0.4, rng() % 7, rng() % 3};
    std::vector<Detection> detections;
    for (int i = 0; i < 200; ++i) {
      uint64_t a = rng() % (text.size() + 1), b = rng() % (text.size() + 1);
      if (a > b) std::swap(a, b);
      detections.push_back(detection_at(a, b, {vocab[rng() % vocab.size()]}, 0.5));
    }
    std::vector<std::optional<std::string>> expected;
    for (const Detection& d : detections) {
      expected.push_back(reference_hit(d, tokens, d.context, params));
    }
    enhance_with_context(detections, tokens, {}, params);
    for (size_t i = 0; i < detections.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(detections[i].explanation->context_word, expected[i]);
      EXPECT_EQ(detections[i].score, expected[i] ? 0.85 : 0.5);
    }
  }
}

// Reading the tokens before each detection from the text gives what the
// whole token list gives: the same hits, words and scores, on texts of many
// scripts with detections anywhere (inside runs without spaces, at the
// text's ends, empty, overlapping each other) and context words taken from
// the text itself, so that many of them hit.
TEST(ContextTest, TextScanMatchesWholeTokenList) {
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    const Tokenized tokenized = tokenize(testing::multiscript_text(seed, 300 + seed * 211));
    const std::string& text = tokenized.text;
    const std::vector<Token>& tokens = tokenized;
    const std::vector<size_t> boundaries = testing::char_boundaries(text);
    std::mt19937_64 rng(seed);
    // Context lists of words from the text, as written (so upper case
    // must be lowered) and with a word that is never a token.
    std::vector<std::vector<std::string>> contexts;
    for (int i = 0; i < 6; ++i) {
      std::vector<std::string> words = {"phone number"};
      for (int k = 0; k < 3; ++k) words.emplace_back(tokens[rng() % tokens.size()].text);
      contexts.push_back(words);
    }
    const ContextSettings params{0.35, 0.4, rng() % 8, 0};
    std::vector<Detection> scanned;
    for (int i = 0; i < 150; ++i) {
      size_t a = boundaries[rng() % boundaries.size()], b = boundaries[rng() % boundaries.size()];
      if (a > b) std::swap(a, b);
      scanned.push_back(detection_at(a, b, contexts[rng() % contexts.size()], 0.5));
      // Contexts shared the way recognizers share them, and not.
      if (i % 3 == 0) scanned.back().context = scanned[rng() % scanned.size()].context;
    }
    std::vector<Detection> listed = scanned;
    const std::vector<std::string> request = {"ΣΑΣ", "nowhere"};
    enhance_with_context(listed, tokens, request, params);
    ASSERT_TRUE(context_fits_text_scan(params));
    enhance_with_context_in_text(scanned, text, request, params);
    size_t hits = 0;
    for (size_t i = 0; i < listed.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(scanned[i].score, listed[i].score);
      EXPECT_EQ(scanned[i].explanation->context_word, listed[i].explanation->context_word);
      EXPECT_EQ(scanned[i].explanation->context_gain, listed[i].explanation->context_gain);
      hits += listed[i].explanation->context_word ? 1 : 0;
    }
    if (params.tokens_before > 0) {
      EXPECT_GT(hits, 0u);
    }
  }
}

// Words that differ from each other only in case, script or the Kelvin
// sign, in lists that are all lower-case ASCII and lists that are not, and
// tokens glued to each other: the text scan, which compares ASCII tokens in
// place and lowers other tokens only where a word could match them, finds
// the same hits as the token list, which lowers everything.
TEST(ContextTest, TextScanMatchesWholeTokenListAcrossCases) {
  const std::vector<std::string> vocab = {
      "key", "KEY", "\u212Aey", "K\u212A", "kk", "phone", "Phone", "\u00E9t\u00E9",
      "\u00C9T\u00C9", "\u0441\u043D\u0438\u043B\u0441", "\u0421\u041D\u0418\u041B\u0421",
      "\u0130d", "id", "ID", "\uFB01le", "file", "Stra\u00DFe", "strasse",
      "\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C2", "x_1", "\u6771\u4EAC"};
  const std::vector<std::string> separators = {" ", " ", ", ", "", "_", "\u0301", "-", "\u00A0"};
  std::mt19937_64 rng(5);
  auto pick = [&](const std::vector<std::string>& from) { return from[rng() % from.size()]; };
  size_t hits = 0;
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    std::string built;
    for (int i = 0; i < 40; ++i) built += pick(vocab) + pick(separators);
    const Tokenized tokenized = tokenize(built);
    const std::string& text = tokenized.text;
    const std::vector<size_t> boundaries = testing::char_boundaries(text);
    std::vector<std::vector<std::string>> contexts;
    for (int i = 0; i < 4; ++i) {
      std::vector<std::string> words;
      for (size_t k = 0; k < 1 + rng() % 4; ++k) words.push_back(pick(vocab));
      // Lists of lower-case ASCII words only, which are read in place.
      if (i % 2 == 0) {
        std::erase_if(words, [](const std::string& w) {
          return !std::all_of(w.begin(), w.end(), [](char c) { return c >= 'a' && c <= 'z'; });
        });
        if (words.empty()) words.push_back("key");
      }
      contexts.push_back(words);
    }
    const ContextSettings params{0.35, 0.4, 1 + rng() % 6, 0};
    std::vector<Detection> scanned;
    for (int i = 0; i < 30; ++i) {
      size_t a = boundaries[rng() % boundaries.size()], b = boundaries[rng() % boundaries.size()];
      if (a > b) std::swap(a, b);
      scanned.push_back(detection_at(a, b, contexts[rng() % contexts.size()], 0.5));
    }
    std::vector<Detection> listed = scanned;
    std::vector<std::string> request;
    if (round % 4 == 0) request = {pick(vocab), pick(vocab)};
    enhance_with_context(listed, tokenized, request, params);
    enhance_with_context_in_text(scanned, text, request, params);
    for (size_t i = 0; i < listed.size(); ++i) {
      SCOPED_TRACE(i);
      ASSERT_EQ(scanned[i].score, listed[i].score);
      ASSERT_EQ(scanned[i].explanation->context_word, listed[i].explanation->context_word);
      hits += listed[i].explanation->context_word ? 1 : 0;
    }
  }
  EXPECT_GT(hits, 500u);
}

// The text scan leaves a token unlowered where its lower case cannot be
// ASCII and no context word's is: that rests on the Kelvin sign being the
// one non-ASCII character whose lower case is ASCII, as ICU's data says.
TEST(ContextTest, OnlyTheKelvinSignLowersToAscii) {
  for (UChar32 c = 0x80; c <= 0x10FFFF; ++c) {
    if (U_IS_SURROGATE(c)) continue;
    char bytes[U8_MAX_LENGTH];
    int32_t length = 0;
    U8_APPEND_UNSAFE(bytes, length, c);
    const std::string lowered = unicode_lower(std::string_view(bytes, static_cast<size_t>(length)));
    const bool ascii =
        std::all_of(lowered.begin(), lowered.end(), [](char b) { return (b & 0x80) == 0; });
    ASSERT_EQ(ascii, c == 0x212A) << std::hex << c;
  }
}

// The caller's words are looked up, not scanned: tens of thousands of
// detections against tens of thousands of words, which a scan per
// detection takes minutes over, take well under a second each way.
TEST(ContextTest, ManyRequestWordsAndDetectionsStayLinear) {
  std::vector<std::string> request;
  for (int i = 0; i < 80000; ++i) request.push_back("Word" + std::to_string(i));
  std::string text;
  std::vector<Detection> detections;
  for (int i = 0; i < 40000; ++i) {
    const size_t at = text.size();
    text += "10.0." + std::to_string(i % 250) + "." + std::to_string(i % 199) + " ";
    detections.push_back(detection_at(at, text.size() - 1, {"ip", "ipv4", "word79999"}, 0.5));
  }
  Shared<std::vector<std::string>> shared_context = std::vector<std::string>{"ip", "ipv4"};
  for (size_t i = 0; i < detections.size(); i += 2) detections[i].context = shared_context;
  const auto start = std::chrono::steady_clock::now();
  std::vector<Detection> listed = detections;
  enhance_with_context_in_text(detections, text, request, {});
  enhance_with_context(listed, tokenize(text), request, {});
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_LT(elapsed, std::chrono::seconds(10));
  for (size_t i = 0; i < detections.size(); ++i) {
    const std::optional<SharedString> want =
        i % 2 == 0 ? std::nullopt : std::optional<SharedString>("word79999");
    ASSERT_EQ(detections[i].explanation->context_word, want) << i;
    ASSERT_EQ(listed[i].explanation->context_word, want) << i;
  }
}

// Where a detection's explanation lives: detections holding the same one
// give the same address.
const MatchExplanation* explanation_at(const Detection& d) {
  return &*std::as_const(d.explanation);
}

// Detections made alike, as recognizers make them: one explanation shared
// by all, raised by "phone" or "other" just before them, or by nothing, or
// already at 1.0.
struct AlikeDetections {
  AlikeDetections() {
    MatchExplanation e;
    e.recognizer_name = "TestRecognizer";
    e.raw_score = 0.5;
    e.score = 0.5;
    shared = Shared<MatchExplanation>(e);
    const Shared<std::vector<std::string>> words = std::vector<std::string>{"phone", "other"};
    for (int i = 0; i < 300; ++i) {
      text += i % 3 == 0 ? "phone " : i % 3 == 1 ? "other " : "";
      Detection d;
      d.entity_type = "PHONE_NUMBER";
      d.context = words;
      d.start = text.size();
      text += std::to_string(5550 + i);
      d.end = text.size();
      d.score = i % 7 == 0 ? 1.0 : 0.5;
      d.explanation = shared;
      detections.push_back(d);
      text += " x x x x x ";  // each window holds one detection's words only
    }
  }

  std::string text;
  Shared<MatchExplanation> shared;
  std::vector<Detection> detections;
};

// Without explaining, both ways raise the same scores as with it and leave
// every explanation where it was, shared and unchanged; with it, the
// detections raised alike share one raised explanation rather than a copy
// each, and changing one detection's leaves the others' alone.
TEST(ContextTest, ExplainingDecidesOnlyTheExplanations) {
  for (const bool scan : {false, true}) {
    SCOPED_TRACE(scan ? "text scan" : "token list");
    const AlikeDetections made;
    const Tokenized tokenized = tokenize(made.text);
    auto enhance = [&](std::vector<Detection>& ds, bool explain) {
      if (scan) {
        enhance_with_context_in_text(ds, made.text, {}, {}, explain);
      } else {
        enhance_with_context(ds, tokenized, {}, {}, explain);
      }
    };
    std::vector<Detection> explained = made.detections;
    std::vector<Detection> bare = made.detections;
    enhance(explained, true);
    enhance(bare, false);

    std::map<const MatchExplanation*, std::string> raised_by;
    for (size_t i = 0; i < made.detections.size(); ++i) {
      SCOPED_TRACE(i);
      const Detection& e = explained[i];
      const Detection& b = bare[i];
      ASSERT_EQ(b.score, e.score);
      EXPECT_EQ(explanation_at(b), explanation_at(made.detections[i]));
      EXPECT_FALSE(b.explanation->context_word.has_value());
      EXPECT_EQ(b.explanation->score, 0.5);
      const bool raised = e.score != made.detections[i].score;
      ASSERT_EQ(e.explanation->context_word.has_value(), raised);
      if (!raised) continue;
      EXPECT_EQ(e.explanation->score, e.score);
      EXPECT_EQ(e.explanation->context_gain, e.score - 0.5);
      raised_by.emplace(explanation_at(e), *e.explanation->context_word);
    }
    EXPECT_EQ(raised_by.size(), 2u);  // one for "phone", one for "other"
    EXPECT_EQ(made.shared->score, 0.5);

    Detection& first = explained[3];
    Detection& second = explained[6];
    ASSERT_EQ(explanation_at(first), explanation_at(second));
    first.explanation->context_word = "changed";
    EXPECT_EQ(second.explanation->context_word, "phone");
  }
}

}  // namespace
}  // namespace maradune::analyzer
