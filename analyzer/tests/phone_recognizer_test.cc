/*
 * Exercises the phone recognizer through `analyze()` and the helpers it rests on: `digit_groups`,
 * the candidate regex and `accepting_region`. Most tests reduce detections to (start, end, note)
 * tuples through `find()` and `spans()`, so each case compares as a plain vector, with byte
 * offsets into the UTF-8 text. The cases cover which texts yield a number and with which region
 * note, how candidate characters merge or split neighbouring numbers, and refusal of overlong
 * runs. One test checks that the candidate-plus-region shortcut picks the same spans as
 * `analyze()`, and one checks that a single const recognizer gives the same answer from eight
 * threads.
 */
#include "phone_recognizer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "phone_candidate.h"
#include "phone_regions.h"

namespace maradune::analyzer {
namespace {

using Span = std::tuple<std::uint64_t, std::uint64_t, std::string>;  // start, end, note

// The entity list that turns the search on; the tests below show that only this exact spelling
// does.
const std::vector<std::string> kPhone = {"PHONE_NUMBER"};

// A missing explanation or a missing note both become "", so an expected span can be written
// without optionals.
std::vector<Span> spans(const std::vector<Detection>& detections) {
  std::vector<Span> out;
  for (const Detection& d : detections) {
    out.emplace_back(d.start, d.end, d.explanation ? d.explanation->note.value_or("") : "");
  }
  return out;
}

// A fresh recognizer per call, with nullptr as the last argument as in every call here.
std::vector<Span> find(std::string_view text) {
  return spans(PhoneRecognizer().analyze(text, kPhone, nullptr));
}

// The note expected for a region code, e.g. "GB" gives "validated as a GB phone number".
std::string validated_as(std::string_view region) {
  return "validated as a " + std::string(region) + " phone number";
}

// Only ASCII 0-9 count: any other character, whether a digit of another script or a malformed
// byte, ends the current run, e.g. "1a22b333" gives 1, 2, 3.
TEST(DigitGroupsTest, RunsOfAsciiDigits) {
  struct Case {
    std::string text;
    std::vector<std::size_t> groups;
  };
  const Case cases[] = {
      {"(212) 555-0100", {3, 3, 4}},
      {"+44 20 7946 0958", {2, 2, 4, 4}},
      {"", {}},
      {"phone", {}},
      {"12345", {5}},
      {"1a22b333", {1, 2, 3}},
      {"\u0661\u0662\u0663 45", {2}},             // Arabic-Indic digits end runs
      {"12\uff13\uff1445", {2, 2}},               // so do full-width ones
      {"7\xff\xfe" "8", {1, 1}},                  // malformed bytes, too
  };
  for (const Case& c : cases) EXPECT_EQ(digit_groups(c.text), c.groups) << c.text;
}

TEST(PhoneRecognizerTest, Interface) {
  const PhoneRecognizer recognizer;
  EXPECT_EQ(recognizer.name(), "PhoneRecognizer");
  EXPECT_EQ(recognizer.supported_entities(), kPhone);
  EXPECT_EQ(recognizer.language(), "en");
  EXPECT_TRUE(recognizer.applies_to_all_languages());
  EXPECT_EQ(recognizer.context(), (std::vector<std::string>{"phone", "number", "telephone", "cell",
                                                            "mobile", "call", "tel"}));
}

// The entity names are compared exactly, so a lower-case "phone_number" requests nothing.
TEST(PhoneRecognizerTest, SearchesOnlyWhenPhoneNumbersAreRequested) {
  const PhoneRecognizer recognizer;
  const std::string text = "call (212) 555-0100";
  EXPECT_TRUE(recognizer.analyze(text, {}, nullptr).empty());
  EXPECT_TRUE(recognizer.analyze(text, {"EMAIL_ADDRESS", "phone_number"}, nullptr).empty());
  EXPECT_EQ(recognizer.analyze(text, {"EMAIL_ADDRESS", "PHONE_NUMBER"}, nullptr).size(), 1u);
}

TEST(PhoneRecognizerTest, DetectionFields) {
  const PhoneRecognizer recognizer;
  const std::vector<Detection> found = recognizer.analyze("tel: 07400 123456", kPhone, nullptr);
  ASSERT_EQ(found.size(), 1u);
  const Detection& d = found[0];
  EXPECT_EQ(d.entity_type, "PHONE_NUMBER");
  EXPECT_EQ(d.context, recognizer.context());
  EXPECT_TRUE(d.metadata.empty());
  // "tel: " is five bytes, so the number starts at 5 and ends at 5 + 12 = 17.
  EXPECT_EQ(d.start, 5u);
  EXPECT_EQ(d.end, 17u);
  EXPECT_EQ(d.score, 0.75);
  ASSERT_TRUE(d.explanation.has_value());
  const MatchExplanation& e = *d.explanation;
  EXPECT_EQ(e.recognizer_name, "PhoneRecognizer");
  EXPECT_FALSE(e.pattern_name.has_value());
  EXPECT_FALSE(e.pattern_text.has_value());
  EXPECT_EQ(e.note, validated_as("GB"));
  EXPECT_FALSE(e.context_word.has_value());
  EXPECT_EQ(e.raw_score, 0.75);
  EXPECT_EQ(e.score, 0.75);
  EXPECT_EQ(e.context_gain, 0.0);
  EXPECT_EQ(e.validation, CheckOutcome::kValid);
}

// Validity and national formats follow the metadata of libphonenumber
// 8.12.57 (Debian bookworm).
TEST(PhoneRecognizerTest, FindsNumbersInText) {
  struct Case {
    std::string text;
    std::vector<Span> found;
  };
  // Without its "+", the same digits give no number, as the cases below check.
  const std::string kArabicPlus =  // "+44 7400 123456" in Arabic-Indic digits
      "+\u0664\u0664 \u0667\u0664\u0660\u0660 \u0661\u0662\u0663\u0664\u0665\u0666";
  const std::string kFullWidth =  // "07400 123456" in full-width digits
      "\uff10\uff17\uff14\uff10\uff10 \uff11\uff12\uff13\uff14\uff15\uff16";
  // `substr(3)` drops the first full-width digit, which is three bytes, so "+44 " is followed by
  // "7400 123456".
  const std::string kFullWidthPlus = "+\uff14\uff14 " + kFullWidth.substr(3);  // "+44 7400 123456"
  // Each expected span is in bytes, so multi-byte digits give ends such as `kArabicPlus.size()`.
  const Case cases[] = {
      {"", {}},
      {"no digits here", {}},
      {"12-3456", {}},                       // too short to be a candidate
      {"123-4567", {}},                      // a candidate, but no number
      {"ring +44 20 7946 0958 now", {{5, 21, validated_as("US")}}},
      {"+44 7400 123456", {{0, 15, validated_as("US")}}},
      {"2125550100", {{0, 10, validated_as("US")}}},
      {"07400123456", {{0, 11, validated_as("GB")}}},  // bare digits: first valid region
      {"030 12345678", {{0, 12, validated_as("DE")}}},  // grouped as in DE, not GB
      {"212 5550 100", {}},                  // valid, but no region groups it so
      {"(212) 555-0100", {{0, 14, validated_as("US")}}},     // the "(" belongs to the span
      {"(call 212-555-0100)", {{6, 18, validated_as("US")}}},  // a closing ")" does not
      {"id7400123456x", {{2, 12, validated_as("GB")}}},   // no word boundaries
      {kArabicPlus, {{0, kArabicPlus.size(), validated_as("US")}}},
      {kArabicPlus.substr(1), {}},
      {kFullWidthPlus, {{0, kFullWidthPlus.size(), validated_as("US")}}},
      {kFullWidth, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(find(c.text), c.found) << c.text;
}

TEST(PhoneRecognizerTest, CandidateCharactersJoinNumbersIntoOneCandidate) {
  // Joined by a space, two numbers form one candidate, which is no number.
  EXPECT_EQ(find("212-555-0100 212-555-0199"), std::vector<Span>{});
  EXPECT_EQ(find("212-555-0100\n212-555-0199"), std::vector<Span>{});
  // Any other character keeps them apart.
  const std::vector<Span> two = {{0, 12, validated_as("US")}, {13, 25, validated_as("US")}};
  // The comma or "x" at byte 12 ends the first candidate, so the second runs from 13 to 25.
  EXPECT_EQ(find("212-555-0100,212-555-0199"), two);
  EXPECT_EQ(find("212-555-0100x212-555-0199"), two);
}

TEST(PhoneRecognizerTest, EveryOccurrenceIsReported) {
  // Offsets follow the text: "home " is five bytes, so the first number spans 5..15; the others
  // start at 23, 39 and 63.
  EXPECT_EQ(find("home 2125550100, again 2125550100, and +44 20 7946 0958 twice: "
                 "+44 20 7946 0958"),
            (std::vector<Span>{{5, 15, validated_as("US")},
                               {23, 33, validated_as("US")},
                               {39, 55, validated_as("US")},
                               {63, 79, validated_as("US")}}));
}

TEST(PhoneRecognizerTest, OverlongRunsAreRefusedQuickly) {
  // One candidate of a megabyte: refused without parsing.
  std::string text(1 << 20, '5');
  // Every fourth byte becomes a space, so groups of three digits form a single candidate the
  // length of the whole megabyte.
  for (std::size_t i = 3; i < text.size(); i += 4) text[i] = ' ';
  EXPECT_TRUE(find(text).empty());
  // Many short candidates: each is judged.
  std::string many;
  // Each repeat is 14 bytes, and the ";" keeps each number its own candidate, so 200 are expected.
  for (int i = 0; i < 200; ++i) many += "212-555-0100; ";
  EXPECT_EQ(find(many).size(), 200u);
}

TEST(PhoneRecognizerTest, WritesNothingToTheStandardStreams) {
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  // Leading and doubled pluses, unbalanced parentheses, an invalid byte and a long zero run:
  // whatever the recognizer makes of them, neither stream may receive output.
  find("+0 12345678 +999 1234 5678 ++1 (((((((1 \xff 00000000000000000000000 +1 2");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// The shortcuts decide each candidate as parsing for every region in turn
// does (analyze()), on text mixing numbers with dates, amounts and codes.
TEST(PhoneRecognizerTest, ShortcutsDecideAsParsingDoes) {
  // A fixed-seed linear congruential generator, so the text is the same on every run; the shift
  // drops the weakest low bits before the modulus.
  std::uint32_t state = 99;
  auto next = [&state](std::uint32_t bound) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % bound;
  };
  auto digits = [&next](int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += static_cast<char>('0' + next(10));
    return out;
  };
  std::string text;
  for (int i = 0; i < 150; ++i) {
    // Six shapes: a bracketed US-style number, a date, an amount, a number opening with 0 in
    // groups of 2, 4 and 4, a card number, and a bare id of 8 to 13 digits.
    switch (next(6)) {
      case 0: text += "call (" + digits(3) + ") " + digits(3) + "-" + digits(4); break;
      case 1: text += "on 20" + digits(2) + "-" + digits(2) + "-" + digits(2); break;
      case 2: text += "paid " + digits(5) + "." + digits(2) + " EUR"; break;
      case 3: text += "ring 0" + digits(2) + " " + digits(4) + " " + digits(4); break;
      case 4: text += "card " + digits(4) + " " + digits(4) + " " + digits(4) + " " + digits(4); break;
      default: text += "id " + digits(8 + static_cast<int>(next(6))); break;
    }
    text += next(2) == 0 ? ", " : "; ";
  }
  std::vector<std::pair<std::size_t, std::size_t>> shortcut;
  // The shortcut: each candidate the regex finds is kept when `accepting_region` names any region;
  // the spans kept must equal `find()`'s, in the same order.
  for (const Regex::Match& m : phone_candidate_regex().find_all(text)) {
    if (accepting_region(text.substr(m.start, m.end - m.start), kPhoneRegions)) {
      shortcut.emplace_back(m.start, m.end);
    }
  }
  std::vector<std::pair<std::size_t, std::size_t>> parsed;
  for (const Span& s : find(text)) parsed.emplace_back(std::get<0>(s), std::get<1>(s));
  // Guards against a text so poor in numbers that agreement proves little.
  EXPECT_GT(parsed.size(), 20u);
  EXPECT_EQ(shortcut, parsed);
}

TEST(PhoneRecognizerTest, SharedAcrossThreads) {
  const PhoneRecognizer recognizer;
  // The date is expected to yield nothing, leaving the two numbers.
  const std::string text = "call (212) 555-0100 or +44 20 7946 0958, not 2023-01-15";
  const std::vector<Span> expected = spans(recognizer.analyze(text, kPhone, nullptr));
  ASSERT_EQ(expected.size(), 2u);
  std::vector<std::thread> threads;
  std::vector<std::vector<Span>> results(8);
  for (auto& result : results) {
    // Each thread writes only its own slot of `results`, so the threads share only the const
    // recognizer.
    threads.emplace_back([&] {
      for (int i = 0; i < 20; ++i) result = spans(recognizer.analyze(text, kPhone, nullptr));
    });
  }
  for (std::thread& t : threads) t.join();
  for (const auto& result : results) EXPECT_EQ(result, expected);
}

}  // namespace
}  // namespace maradune::analyzer
