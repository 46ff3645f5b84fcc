/*
 * Checks AnonymizingEngine::anonymize end to end: which spans survive overlap, how a setting is
 * found for an entity type, which inputs end the call with an error, where items point in the
 * output, and that ordered and shuffled spans agree. Most cases go through run(), which compares
 * only the text or the error message; with no settings, a span becomes its type in angle brackets.
 */
#include "maradune/anonymizer/anonymizing_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace maradune::anonymizer {
namespace {

// NaN compares unequal and unordered with every score, including itself.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

OperatorSetting setting(std::string op, ParamMap params = {}) {
  return OperatorSetting{std::move(op), std::move(params)};
}

ParamMap new_value(std::string v) { return {{"new_value", ParamValue::string(std::move(v))}}; }

// "text" on success, "error: " + message on failure.
std::string run(std::string_view text, std::vector<DetectedSpan> spans,
                const OperatorSettingMap& settings = {}) {
  // One engine serves every call: anonymize is const, so results must not depend on earlier calls.
  static const AnonymizingEngine engine;
  Result<AnonymizeOutcome> r = engine.anonymize(text, std::move(spans), settings);
  return r.ok() ? r.value().text : "error: " + r.error().message();
}

// Traced: with scores 0.5 and 0.9, SHORT [2, 4) is kept first and LONG [0, 10) overlaps it, so
// only "cd" is replaced. Spans are half-open, so [0, 5) and [5, 9) touch without overlapping and
// both apply.
TEST(AnonymizingEngineTest, SpanSelectionAndRebuild) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<DetectedSpan> spans;
    std::string expected;
  } cases[] = {
      {"no spans", "hello", {}, "hello"},
      {"empty text", "", {}, ""},
      {"one span", "call 555-1234 now", {{"PHONE_NUMBER", 5, 13, 0.9}}, "call <PHONE_NUMBER> now"},
      {"higher score wins whatever the length", "abcdefghij",
       {{"LONG", 0, 10, 0.5}, {"SHORT", 2, 4, 0.9}}, "ab<SHORT>efghij"},
      {"equal scores: longer wins", "abcdefghij",
       {{"SHORT", 2, 4, 0.5}, {"LONG", 1, 6, 0.5}}, "a<LONG>ghij"},
      {"equal scores and lengths: earlier start wins", "abcdefghij",
       {{"LATER", 3, 6, 0.5}, {"EARLIER", 2, 5, 0.5}}, "ab<EARLIER>fghij"},
      {"identical spans: first in input wins", "abcdef",
       {{"FIRST", 1, 3, 0.5}, {"SECOND", 1, 3, 0.5}}, "a<FIRST>def"},
      {"touching spans both replaced", "abcdefghi",
       {{"B", 5, 9, 0.5}, {"A", 0, 5, 0.5}}, "<A><B>"},
      {"empty span inserts its replacement", "abcd", {{"E", 2, 2, 0.5}}, "ab<E>cd"},
      {"empty span strictly inside a stronger span is dropped", "abcd",
       {{"E", 2, 2, 0.4}, {"S", 1, 3, 0.5}}, "a<S>d"},
      {"stronger empty span excludes the span holding it", "abcd",
       {{"E", 2, 2, 0.9}, {"S", 1, 3, 0.5}}, "ab<E>cd"},
      {"empty span at the start of a stronger span is passed over", "abcd",
       {{"S", 1, 3, 0.5}, {"E", 1, 1, 0.5}}, "a<S>d"},
      {"empty span at the start, with a higher score, goes first", "abcd",
       {{"S", 1, 3, 0.5}, {"E", 1, 1, 0.9}}, "a<E><S>d"},
      {"empty spans at the end of a span are kept", "abcd",
       {{"S", 1, 3, 0.5}, {"E", 3, 3, 0.1}}, "a<S><E>d"},
      {"multi-byte text", "Jos\u00e9 \u2192 M\u00fcller",
       {{"PERSON", 0, 5, 0.8}, {"PERSON", 10, 17, 0.8}}, "<PERSON> \u2192 <PERSON>"},
  };
  // In the multi-byte case the accented letters take two bytes and the arrow three, so the names
  // cover [0, 5) and [10, 17). Among empty spans, rank decides. One ranked behind a span, lying
  // inside it or at its start, is dropped. One ranked ahead excludes a span strictly around it but
  // not one that merely starts there. One at a span's end is kept even with a lower score.
  for (const Case& c : cases) EXPECT_EQ(run(c.text, c.spans), c.expected) << c.name;
}

// Settings are found by the span's exact entity type, or else under "DEFAULT"; here the five-digit
// span is masked with '#' and the PERSON span is redacted to nothing.
TEST(AnonymizingEngineTest, SettingChoice) {
  const OperatorSettingMap settings{
      {"PHONE_NUMBER", setting("mask", {{"masking_char", ParamValue::string("#")}})},
      {"DEFAULT", setting("redact")},
  };
  EXPECT_EQ(run("p 12345 n ann", {{"PHONE_NUMBER", 2, 7, 1}, {"PERSON", 10, 13, 1}}, settings),
            "p ##### n ");
  // Lower-case "default" is not the default key: the built-in fallback applies.
  const OperatorSettingMap lower{{"default", setting("redact")}};
  EXPECT_EQ(run("p ann", {{"PERSON", 2, 5, 1}}, lower), "p <PERSON>");
  // The span's entity type replaces a setting's own entity_type.
  const OperatorSettingMap forced{
      {"DEFAULT", setting("replace", {{"entity_type", ParamValue::string("FORCED")}})}};
  EXPECT_EQ(run("p ann", {{"PERSON", 2, 5, 1}}, forced), "p <PERSON>");
  // The same text gives the same hash and surrogate in one call.
  const OperatorSettingMap hash{{"DEFAULT", setting("hash")}};
  // Two 64-character hashes joined by the space: characters [0, 64) and [65, 129) must match.
  const std::string hashed = run("abc abc", {{"X", 0, 3, 1}, {"X", 4, 7, 1}}, hash);
  EXPECT_EQ(hashed.substr(0, 64), hashed.substr(65));
}

// Operator names are matched case-sensitively, and a missing or invalid parameter is reported only
// when a span uses the setting.
TEST(AnonymizingEngineTest, ErrorsEndTheCall) {
  const std::vector<DetectedSpan> one{{"PERSON", 0, 3, 0.5}};
  EXPECT_EQ(run("ann", one, {{"DEFAULT", setting("decrypt")}}),
            "error: unknown anonymize operator `decrypt`");
  EXPECT_EQ(run("ann", one, {{"DEFAULT", setting("Replace")}}),
            "error: unknown anonymize operator `Replace`");
  EXPECT_EQ(run("ann", one, {{"DEFAULT", setting("encrypt")}}), "error: `key` is required");
  EXPECT_EQ(run("ann", one,
                {{"DEFAULT", setting("mask", {{"masking_char", ParamValue::string("")}})}}),
            "error: masking_char must be exactly one character");
  // The first span succeeds, the second fails: no text comes back.
  const OperatorSettingMap mixed{{"A", setting("replace", new_value("ok"))},
                                 {"B", setting("nope")}};
  // Whichever span is handled first, one failure gives the error instead of any text.
  EXPECT_EQ(run("aa bb", {{"B", 3, 5, 0.9}, {"A", 0, 2, 0.1}}, mixed),
            "error: unknown anonymize operator `nope`");
  // No span: nothing is looked up or checked.
  EXPECT_EQ(run("text", {}, {{"DEFAULT", setting("nope")}}), "text");
  EXPECT_EQ(run("text", {}, {{"DEFAULT", setting("encrypt")}}), "text");
}

// Spans are byte ranges with start <= end <= text size, and both ends must fall on UTF-8 character
// starts or at the text's end; [3, 3) on "abc" is allowed and appends, while [4, 4) is not.
TEST(AnonymizingEngineTest, InvalidSpansAreRefusedNotRead) {
  struct Case {
    std::string text;
    DetectedSpan span;
    std::string expected;
  } cases[] = {
      {"abc", {"X", 2, 1, 0.5}, "error: invalid span [2, 1): outside the text of 3 bytes"},
      {"abc", {"X", 1, 4, 0.5}, "error: invalid span [1, 4): outside the text of 3 bytes"},
      {"abc", {"X", 4, 4, 0.5}, "error: invalid span [4, 4): outside the text of 3 bytes"},
      {"abc", {"X", 0, UINT64_MAX, 0.5},
       "error: invalid span [0, 18446744073709551615): outside the text of 3 bytes"},
      {"\u00e9t\u00e9", {"X", 1, 3, 0.5},
       "error: invalid span [1, 3): not on UTF-8 character boundaries"},
      {"\u00e9t\u00e9", {"X", 0, 4, 0.5},
       "error: invalid span [0, 4): not on UTF-8 character boundaries"},
      {"\u00e9t\u00e9", {"X", 0, 3, 0.5}, "<X>\u00e9"},
      {"abc", {"X", 3, 3, 0.5}, "abc<X>"},
  };
  // The accented text is two two-byte letters around a 't', five bytes in all: offset 1 falls
  // inside the first letter and 4 inside the second, while [0, 3) covers the first letter and the
  // 't'.
  for (const Case& c : cases) {
    // Refused before any operator is looked up.
    EXPECT_EQ(run(c.text, {c.span}, {{"DEFAULT", setting("replace")}}), c.expected);
  }
  // A bad span is refused even when a stronger span would have dropped it.
  EXPECT_EQ(run("abc", {{"X", 0, 3, 0.9}, {"Y", 1, 9, 0.1}}),
            "error: invalid span [1, 9): outside the text of 3 bytes");
}

// Items give offsets in the output text: the 14-character replacement that starts at 13 ends at
// 27, not at the input's 21.
TEST(AnonymizingEngineTest, ItemsReferToTheOutput) {
  const AnonymizingEngine engine;
  const std::string text = "Call me now: 12345678";
  ASSERT_EQ(text.size(), 21u);
  Result<AnonymizeOutcome> r = engine.anonymize(text, {{"PHONE_NUMBER", 13, 21, 0.75}}, {});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value().text, "Call me now: <PHONE_NUMBER>");
  ASSERT_EQ(r.value().replacements.size(), 1u);
  const AnonymizedItem& item = r.value().replacements[0];
  EXPECT_EQ(item.start, 13u);
  EXPECT_EQ(item.end, 27u);
  EXPECT_EQ(item.score, 0.75);
  EXPECT_EQ(item.entity_type, "PHONE_NUMBER");
  EXPECT_EQ(item.text, "<PHONE_NUMBER>");
  EXPECT_EQ(item.operator_name, "replace");

  // Traced: A is redacted to nothing, B is kept as "bb" and C is replaced by "[c]", so "aa bb cc"
  // becomes " bb [c]" and A's item is empty at 0.
  const OperatorSettingMap settings{{"A", setting("redact")}, {"B", setting("keep")},
                                    {"C", setting("replace", new_value("[c]"))}};
  Result<AnonymizeOutcome> many = engine.anonymize(
      "aa bb cc", {{"B", 3, 5, 0.2}, {"C", 6, 8, 0.3}, {"A", 0, 2, 0.1}}, settings);
  ASSERT_TRUE(many.ok());
  EXPECT_EQ(many.value().text, " bb [c]");
  const auto& items = many.value().replacements;
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].entity_type, "C");  // from the last replacement to the first
  EXPECT_EQ(items[0].start, 4u);
  EXPECT_EQ(items[0].end, 7u);
  EXPECT_EQ(items[1].entity_type, "B");
  EXPECT_EQ(items[1].start, 1u);
  EXPECT_EQ(items[1].end, 3u);
  EXPECT_EQ(items[2].entity_type, "A");
  EXPECT_EQ(items[2].start, 0u);
  EXPECT_EQ(items[2].end, 0u);
  EXPECT_EQ(items[2].operator_name, "redact");
  // Every item's offsets slice its own text out of the output.
  for (const AnonymizedItem& item : items) {
    EXPECT_EQ(many.value().text.substr(item.start, item.end - item.start), item.text);
  }
}

// Each comparison with NaN is false, so all-NaN spans tie on score and the longer [1, 5) beats [0,
// 2).
TEST(AnonymizingEngineTest, NaNScoresRankEqualToEveryScore) {
  // All NaN: length, then start decide.
  EXPECT_EQ(run("abcdef", {{"S", 0, 2, kNaN}, {"L", 1, 5, kNaN}}), "a<L>f");
  // A NaN beside numbers: no ordering is promised beyond termination and a
  // consistent, non-overlapping result; the call must stay well-defined.
  std::mt19937 gen(2024);
  const std::string text(200, 'x');
  for (int round = 0; round < 300; ++round) {
    std::vector<DetectedSpan> spans;
    const int n = static_cast<int>(gen() % 40);
    for (int i = 0; i < n; ++i) {
      const std::uint64_t start = gen() % 200;
      // The end lies in [start, 200], so every span is within the 200-byte text and some spans are
      // empty.
      const std::uint64_t end = start + gen() % (201 - start);
      const double score = gen() % 3 == 0 ? kNaN : (gen() % 10) / 10.0;
      spans.push_back({"T" + std::to_string(i), start, end, score});
    }
    const AnonymizingEngine engine;
    // "keep" leaves each span's text as it was, so the output equals the input whatever spans are
    // chosen.
    Result<AnonymizeOutcome> r = engine.anonymize(text, spans, {{"DEFAULT", setting("keep")}});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value().text, text);  // "keep" everywhere
    // A second call on the same spans must choose the same number of spans.
    Result<AnonymizeOutcome> again = engine.anonymize(text, spans, {{"DEFAULT", setting("keep")}});
    ASSERT_EQ(again.value().replacements.size(), r.value().replacements.size());
  }
}

TEST(AnonymizingEngineTest, SpansInOrderGiveWhatAnyOrderGives) {
  // Ordered disjoint spans, as the analyzer gives them, skip the selection;
  // the same spans shuffled go through it and must come out the same, and
  // leaving the replacements out must not change the text.
  const AnonymizingEngine engine;
  // "P" has no setting and there is no DEFAULT, so those spans take the built-in fallback.
  const OperatorSettingMap settings{{"R", setting("redact")},
                                    {"K", setting("keep")},
                                    {"M", setting("mask", {{"masking_char", ParamValue::string("#")}})},
                                    {"H", setting("hash")}};
  const char* const types[] = {"R", "K", "M", "H", "P"};
  std::mt19937 gen(7);
  for (int round = 0; round < 200; ++round) {
    std::string text;
    std::vector<DetectedSpan> spans;
    const int n = static_cast<int>(gen() % 30);
    for (int i = 0; i < n; ++i) {
      // Zero to two spaces go between spans, so spans may touch but never overlap, and they stay
      // in input order.
      text.append(gen() % 3, ' ');
      const std::uint64_t start = text.size();
      text.append(1 + gen() % 4, gen() % 2 ? 'x' : '\xc3');
      // Each 0xC3 byte is completed to a two-byte letter, so every span end lies on a character
      // boundary.
      if (text.back() == '\xc3') text.push_back('\xa9');  // an e with acute accent
      // Now and then an empty span, which takes the general path.
      const std::uint64_t end = round % 4 == 0 && gen() % 8 == 0 ? start : text.size();
      spans.push_back({types[gen() % 5], start, end, (gen() % 10) / 10.0});
    }
    text.append("tail");
    std::vector<DetectedSpan> shuffled = spans;
    // Shuffling with the same generator keeps each round reproducible.
    std::shuffle(shuffled.begin(), shuffled.end(), gen);
    Result<AnonymizeOutcome> in_order = engine.anonymize(text, spans, settings);
    Result<AnonymizeOutcome> any_order = engine.anonymize(text, shuffled, settings);
    ASSERT_TRUE(in_order.ok() && any_order.ok());
    EXPECT_EQ(in_order.value().text, any_order.value().text) << "round " << round;
    const auto& a = in_order.value().replacements;
    const auto& b = any_order.value().replacements;
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_TRUE(a[i].start == b[i].start && a[i].end == b[i].end && a[i].text == b[i].text &&
                  a[i].entity_type == b[i].entity_type && a[i].score == b[i].score)
          << "round " << round << ", item " << i;
    }
    // With record_replacements off, the text must match and no items come back.
    AnonymizeOptions text_only;
    text_only.record_replacements = false;
    Result<AnonymizeOutcome> bare = engine.anonymize(text, spans, settings, text_only);
    ASSERT_TRUE(bare.ok());
    EXPECT_EQ(bare.value().text, in_order.value().text);
    EXPECT_TRUE(bare.value().replacements.empty());
  }
}

TEST(AnonymizingEngineTest, ItemsAtOneOffsetKeepTheirOrder) {
  // Two spans redacted side by side both leave an item at output offset 0:
  // listed last first by offset, they stay in the order they were made.
  const AnonymizingEngine engine;
  // Traced: A and B are redacted to nothing, the space is kept and C becomes "<C>", giving " <C>";
  // C's item is at 1 and both A's and B's are at 0, so the last-first order is C, A, B.
  Result<AnonymizeOutcome> r =
      engine.anonymize("ab c", {{"A", 0, 1, 0.5}, {"B", 1, 2, 0.5}, {"C", 3, 4, 0.5}},
                       {{"A", setting("redact")}, {"B", setting("redact")}});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value().text, " <C>");
  std::string order;
  for (const AnonymizedItem& item : r.value().replacements) order += item.entity_type;
  EXPECT_EQ(order, "CAB");
}

}  // namespace
}  // namespace maradune::anonymizer
