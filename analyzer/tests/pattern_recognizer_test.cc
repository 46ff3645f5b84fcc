/*
 * Tests a recognizer built from named, scored regular expressions and an optional word list,
 * checking it through the detections that `analyze` returns. Small helpers build `Pattern` lists
 * from name, expression and score tuples, and reduce detections to start, end and score triples so
 * that whole results compare in order. The tests cover the requested-type filter, score capping
 * and explanations, validation by a check function, dropping of matches held inside equal or
 * stronger ones, and whole-word, case-blind word lists.
 */
#include "pattern_recognizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "maradune/analyzer/internal_fault.h"

namespace maradune::analyzer {
namespace {

using Spans = std::vector<std::tuple<uint64_t, uint64_t, double>>;

// Keeps only byte offsets and final score, in the order `analyze` returned them, so expectations
// also pin that order.
Spans spans(const std::vector<Detection>& ds) {
  Spans out;
  for (const Detection& d : ds) out.emplace_back(d.start, d.end, d.score);
  return out;
}

// Each `Pattern` compiles its expression on construction; an invalid one throws `InternalFault`,
// as the first test shows.
std::vector<Pattern> patterns(std::initializer_list<std::tuple<const char*, const char*, double>> ps) {
  std::vector<Pattern> out;
  for (const auto& [name, regex, score] : ps) out.emplace_back(name, regex, score);
  return out;
}

// The requested-types list; `analyze` reports nothing unless "THING" is among the types passed.
const std::vector<std::string> kThing = {"THING"};

// Reads only the last byte as an ASCII digit, so the text must be non-empty. For "3", ('3' - '0')
// % 2 is 1, so it is invalid.
CheckOutcome odd_is_invalid(std::string_view text) {
  return (text.back() - '0') % 2 == 1 ? CheckOutcome::kInvalid : CheckOutcome::kValid;
}

TEST(PatternTest, RefusedExpressionIsAnInternalFaultNamingThePattern) {
  try {
    Pattern("Broken", "(unclosed", 0.5);
    FAIL() << "no fault";
  } catch (const InternalFault& fault) {
    // `rfind` from position 0 succeeds only at 0, so this checks the message starts with the
    // prefix that names the pattern.
    EXPECT_EQ(std::string(fault.what()).rfind("invalid pattern `Broken`: ", 0), 0u) << fault.what();
  }
}

TEST(PatternRecognizerTest, ReportsOnlyWhenItsTypeIsRequested) {
  PatternRecognizer r("R", "THING", patterns({{"p", R"(\d+)", 0.5}}));
  // An empty type list requests nothing, so it finds nothing.
  EXPECT_TRUE(r.analyze("12 34", {}, nullptr).empty());
  EXPECT_TRUE(r.analyze("12 34", {"OTHER"}, nullptr).empty());
  EXPECT_EQ(r.analyze("12 34", kThing, nullptr).size(), 2u);
}

TEST(PatternRecognizerTest, FillsTheExplanation) {
  PatternRecognizer r = PatternRecognizer("R", "THING", patterns({{"digits", R"(\d+)", 1.5}}))
                            .with_context({"alpha", "beta"});
  std::vector<Detection> ds = r.analyze("x 42", kThing, nullptr);
  ASSERT_EQ(ds.size(), 1u);
  const Detection& d = ds[0];
  EXPECT_EQ(d.entity_type, "THING");
  EXPECT_EQ(d.context, (std::vector<std::string>{"alpha", "beta"}));
  EXPECT_EQ(d.start, 2u);
  EXPECT_EQ(d.end, 4u);
  // A raw score of 1.5 becomes 1.0, while the explanation keeps the raw 1.5.
  EXPECT_EQ(d.score, 1.0);  // capped
  ASSERT_TRUE(d.explanation.has_value());
  EXPECT_EQ(d.explanation->recognizer_name, "R");
  EXPECT_EQ(d.explanation->pattern_name, "digits");
  EXPECT_EQ(d.explanation->pattern_text, R"(\d+)");
  EXPECT_EQ(d.explanation->raw_score, 1.5);
  EXPECT_EQ(d.explanation->score, 1.0);
  EXPECT_EQ(d.explanation->context_gain, 0.0);
  EXPECT_FALSE(d.explanation->note.has_value());
  EXPECT_FALSE(d.explanation->context_word.has_value());
  EXPECT_EQ(d.explanation->validation, CheckOutcome::kUndetermined);
  EXPECT_TRUE(d.metadata.empty());
}

TEST(PatternRecognizerTest, CheckFunctionDecidesEachMatch) {
  PatternRecognizer r("R", "THING", patterns({{"p", R"(\d)", 0.3}}));
  r.set_validator(odd_is_invalid);
  std::vector<Detection> ds = r.analyze("1 2 3 4", kThing, nullptr);
  // "1 2 3 4" has digits at bytes 0, 2, 4 and 6. "1" and "3" are odd and dropped; "2" and "4"
  // pass, and their 0.3 becomes 1.0.
  EXPECT_EQ(spans(ds), (Spans{{2, 3, 1.0}, {6, 7, 1.0}}));
  EXPECT_EQ(ds[0].explanation->raw_score, 0.3);
  EXPECT_EQ(ds[0].explanation->validation, CheckOutcome::kValid);
}

TEST(PatternRecognizerTest, NegativeAndNotANumberScores) {
  PatternRecognizer negative("R", "THING", patterns({{"p", "a", -0.5}}));
  EXPECT_EQ(spans(negative.analyze("a", kThing, nullptr)), (Spans{{0, 1, -0.5}}));
  PatternRecognizer nan("R", "THING", patterns({{"p", "a", std::nan("")}}));
  // A negative score passes through unchanged, but NaN is reported as 1.0.
  EXPECT_EQ(spans(nan.analyze("a", kThing, nullptr)), (Spans{{0, 1, 1.0}}));
}

TEST(PatternRecognizerTest, KeepsNoMatchInsideAnEqualOrBetterOne) {
  struct Case {
    const char* what;
    std::vector<std::tuple<const char*, const char*, double>> pats;
    Spans expected;
  };
  const Case cases[] = {
      {"same span, same score: the earlier pattern", {{"a", "abc", 0.5}, {"b", "abc", 0.5}}, {{0, 3, 0.5}}},
      {"same span: the stronger whatever the order", {{"a", "abc", 0.4}, {"b", "abc", 0.6}}, {{0, 3, 0.6}}},
      {"inside a weaker longer match: kept", {{"a", "abcd", 0.4}, {"b", "bc", 0.6}}, {{0, 4, 0.4}, {1, 3, 0.6}}},
      {"inside an equal longer match: dropped", {{"a", "abcd", 0.6}, {"b", "bc", 0.6}}, {{0, 4, 0.6}}},
      {"partly overlapping: both kept", {{"a", "abc", 0.5}, {"b", "cd", 0.9}}, {{0, 3, 0.5}, {2, 4, 0.9}}},
  };
  for (const Case& c : cases) {
    std::vector<Pattern> ps;
    for (const auto& [name, regex, score] : c.pats) ps.emplace_back(name, regex, score);
    PatternRecognizer r("R", "THING", std::move(ps));
    EXPECT_EQ(spans(r.analyze("abcd", kThing, nullptr)), c.expected) << c.what;
  }
}

TEST(PatternRecognizerTest, WordListMatchesWholeWordsIgnoringCase) {
  PatternRecognizer r = PatternRecognizer("R", "THING", {}).with_context({"ctx"});
  r.set_word_list({"a.b", "Zürich"});
  // "ZÜRICH" spans bytes 13 to 20 because "Ü" takes two bytes. "axb" shows the dot is literal,
  // while "xa.b" and "zürich_" fail the whole-word test.
  std::vector<Detection> ds = r.analyze("A.B axb xa.b ZÜRICH zürich_", kThing, nullptr);
  EXPECT_EQ(spans(ds), (Spans{{0, 3, 1.0}, {13, 20, 1.0}}));
  EXPECT_FALSE(ds[0].explanation.has_value());
  EXPECT_EQ(ds[0].context, (std::vector<std::string>{"ctx"}));
}

TEST(PatternRecognizerTest, WordListThatDoesNotCompileFindsNothing) {
  PatternRecognizer r("R", "THING", patterns({{"p", R"(\d)", 0.5}}));
  r.set_word_list({""});  // an empty word cannot stand between word boundaries
  // The empty word leaves the word list finding nothing, while the pattern still reports its
  // digit.
  EXPECT_EQ(spans(r.analyze("1 a", kThing, nullptr)), (Spans{{0, 1, 0.5}}));
}

}  // namespace
}  // namespace maradune::analyzer
