// Searching phone candidates only around a text's digits against searching
// all of it: both must find the same candidates, and so the same numbers,
// however the stretches of digits they start from are drawn.

#include "phone_windows.h"

#include <gtest/gtest.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "default_engine.h"
#include "maradune/analyzer/analyzer_engine.h"
#include "maradune/base/utf8.h"
#include "phone_candidate.h"
#include "phone_recognizer.h"
#include "plain_path.h"
#include "search_plan.h"
#include "unicode_sets.h"
#include "window_checks.h"

namespace maradune::analyzer {
namespace {

// Stretches holding every digit of `text`, each digit joined to the last
// stretch when at most `gap` bytes lie between them (so 0 joins touching
// digits only and SIZE_MAX makes one stretch of them all): all of them are
// stretches as phone_windows() takes them.
TextRanges digit_stretches(std::string_view text, std::size_t gap) {
  TextRanges stretches;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    UChar32 c;
    U8_NEXT(text.data(), i, text.size(), c);
    if (!digit_chars().contains(c)) continue;
    if (!stretches.empty() && start - stretches.back().second <= gap) {
      stretches.back().second = i;
    } else {
      stretches.emplace_back(start, i);
    }
  }
  return stretches;
}

// The ways of drawing stretches the windows must all work from: the
// prefilter's own, and joins finer and coarser than it.
std::vector<TextRanges> stretch_choices(std::string_view text) {
  const SearchPlan plan(text);
  return {plan.digits(), digit_stretches(text, 0), digit_stretches(text, 3),
          digit_stretches(text, SIZE_MAX)};
}

using testing::expect_held;
using testing::expect_well_formed;

std::vector<Regex::Match> windowed_candidates(std::string_view text, const TextRanges& digits) {
  std::vector<Regex::Window> windows;
  phone_windows(text, digits, &windows);
  expect_well_formed(text, windows);
  expect_held(text, windows, phone_candidate_regex().find_all(text));
  std::vector<Regex::Match> found;
  phone_candidate_regex().for_each_match_in(
      text, windows, [&](const Regex::Match& m) { found.push_back(m); });
  return found;
}

using Span = std::tuple<std::uint64_t, std::uint64_t, std::string>;  // start, end, note

std::vector<Span> spans(const std::vector<Detection>& detections) {
  std::vector<Span> out;
  for (const Detection& d : detections) {
    out.emplace_back(d.start, d.end, d.explanation ? d.explanation->note.value_or("") : "");
  }
  return out;
}

// The windowed candidates and numbers of `text`, from every choice of
// stretches, against those of the whole-text search; returns how many
// candidates the whole text holds.
std::size_t expect_same_as_whole_text(const PhoneRecognizer& recognizer, std::string_view text) {
  const std::vector<Regex::Match> want = phone_candidate_regex().find_all(text);
  const std::vector<Span> numbers = spans(recognizer.analyze(text, {"PHONE_NUMBER"}, nullptr));
  for (const TextRanges& digits : stretch_choices(text)) {
    EXPECT_EQ(windowed_candidates(text, digits), want) << "«" << text << "»";
    EXPECT_EQ(spans(recognizer.analyze_around_digits(text, digits)), numbers) << "«" << text << "»";
  }
  return want.size();
}

// The windows lean on the shortest candidate's length: candidate
// characters one short of it never make a candidate, however they mix.
TEST(PhoneWindowsTest, ShortestCandidate) {
  const std::string_view kChars[] = {"1", "\u0663", " ", "\u3000", "-", ".", "(", ")", "+"};
  std::mt19937_64 rng(0x73686f7274);
  for (int i = 0; i < 2000; ++i) {
    std::string text;
    for (std::size_t k = 0; k + 1 < kMinPhoneCandidateChars; ++k) {
      // Digits at both ends, and mostly digits between, to give the
      // pattern every chance.
      const bool edge = k == 0 || k + 2 == kMinPhoneCandidateChars;
      text += kChars[edge || rng() % 2 == 0 ? rng() % 2 : rng() % std::size(kChars)];
    }
    EXPECT_EQ(phone_candidate_regex().find(text), std::nullopt) << text;
  }
  EXPECT_NE(phone_candidate_regex().find(std::string(kMinPhoneCandidateChars, '5')), std::nullopt);
}

// Candidates hard against the windows' edges, chosen by hand.
TEST(PhoneWindowsTest, CandidatesAtWindowEdges) {
  const std::string spaces40(40, ' ');
  const std::string cases[] = {
      "",
      "no digits at all",
      "2125550100",                        // the whole text
      "+1 (212) 555-0100",                 // "+" and "(" open the text
      "call +1 (212) 555-0100",            // and open a run
      "x+(212)5550100",
      "++12345678 ((12345678 )(12345678",  // more openers than the pattern takes
      "(212) 555-0100.",                   // a separator closes the text
      "ring 212-555-0100",                 // the last run ends the text
      "212-555-0100 and",
      "212\u00A0555\u00A00100",            // runs joined by spaces beyond ASCII
      "212\u3000555\u30000100",
      "\u3000212 555 0100\u3000",
      "212\u0085555\u20280100 x",          // next line and line separator
      "\u0660\u0662\u0661\u0662\u0665\u0665\u0665\u0660\u0661\u0660\u0660",  // Arabic-Indic
      "+\uff14\uff14 \uff12\uff10 \uff17\uff19\uff14\uff16 \uff10\uff19\uff15\uff18",  // full-width
      "\U0001D7D8\U0001D7D9\U0001D7DA\U0001D7DB\U0001D7DC\U0001D7DD\U0001D7DE\U0001D7DF",
      "212 555\u06600100",                 // ASCII and Arabic-Indic in one run
      "1234x5678901",                      // runs one letter apart
      "212-555-0100x212-555-0199",
      "12345678a12345678",
      "\u00e912345678\u00e9",              // letters of two and three bytes around a run
      "\u6771(212) 555-0100\u6771",
      "1" + spaces40 + "2",                // digits farther apart than any stretch gap
      "12" + spaces40 + "3456789",
      "tel 212" + spaces40 + "555 0100 end",
      "1234567 x 7654321",                 // runs one character too short
      "1.2.3.4.5.6.7.8 and 1-2",
      "          1          ",             // a long run around one digit
      "1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0",
      "date 2023-01-15, amount 1,234.56, card 4111 1111 1111 1111",
  };
  const PhoneRecognizer recognizer;
  std::size_t candidates = 0;
  for (const std::string& text : cases) candidates += expect_same_as_whole_text(recognizer, text);
  EXPECT_GT(candidates, 25u);
}

// Pieces of generated text: candidate characters of one to four bytes
// (digits, spaces, the separators and "+") and other characters around
// them, among them letters of several bytes.
constexpr std::string_view kRunPieces[] = {
    "0", "1", "5", "9", "\u0663", "\uff17", "\U0001D7D8",
    " ", " ", "\u00A0", "\u3000", "\u2028", "\t",
    "-", ".", "(", ")", "+",
};
constexpr std::string_view kOtherPieces[] = {"a", "x", ",", ":", "\u00e9", "\u6771", "\U0001F600"};

// Texts of runs of candidate characters, some long and some one short of a
// candidate, apart by a few other characters.
std::string generated_text(std::mt19937_64& rng) {
  std::string text;
  const std::size_t runs = rng() % 10;
  for (std::size_t r = 0; r < runs; ++r) {
    const std::size_t length = rng() % 4 == 0 ? rng() % 50 : 5 + rng() % 8;
    for (std::size_t i = 0; i < length; ++i) {
      // Mostly ASCII digits, so that candidates form.
      text += rng() % 2 == 0 ? kRunPieces[rng() % 4] : kRunPieces[rng() % std::size(kRunPieces)];
    }
    const std::size_t gap = 1 + rng() % 3;
    for (std::size_t i = 0; i < gap; ++i) text += kOtherPieces[rng() % std::size(kOtherPieces)];
  }
  return text;
}

TEST(PhoneWindowsTest, SameCandidatesAsTheWholeText) {
  const PhoneRecognizer recognizer;
  std::mt19937_64 rng(0x70686f6e65);
  std::size_t candidates = 0;
  for (int i = 0; i < 3000; ++i) {
    candidates += expect_same_as_whole_text(recognizer, generated_text(rng));
    if (HasFailure()) break;
  }
  EXPECT_GT(candidates, 5000u);
}

// The windows are built in time linear in the text, whatever the
// stretches: digits in one long run, each its own stretch.
TEST(PhoneWindowsTest, LongRunsAreWalkedOnce) {
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "1" + std::string(20, ' ');
  const TextRanges digits = digit_stretches(text, 0);
  ASSERT_EQ(digits.size(), 200000u);
  std::vector<Regex::Window> windows;
  phone_windows(text, digits, &windows);
  EXPECT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0].begin, 0u);
  EXPECT_EQ(windows[0].end, text.size());
}

// The phone recognizer searches around the digits of one plan per call,
// whatever its place in the registry: first, before any pattern
// recognizer, it must still find what the plain path finds.
TEST(PhoneWindowsTest, PlanServesThePhoneRecognizerInAnyRegistryPlace) {
  auto phone_first = [] {
    std::vector<std::unique_ptr<Recognizer>> recognizers = default_recognizers();
    std::stable_partition(recognizers.begin(), recognizers.end(), [](const auto& r) {
      return r->supported_entities() == std::vector<std::string>{"PHONE_NUMBER"};
    });
    EXPECT_EQ(recognizers.front()->supported_entities()[0], "PHONE_NUMBER");
    return recognizers;
  };
  const AnalyzerEngine engine(phone_first(), default_nlp_engines());
  const AnalyzerEngine plain = plain_path_engine(phone_first(), default_nlp_engines());
  const AnalyzeOptions every_type;
  const AnalyzeOptions phones = [] {
    AnalyzeOptions options;
    options.entities = std::vector<std::string>{"PHONE_NUMBER"};
    return options;
  }();
  std::mt19937_64 rng(0x6669727374);
  std::size_t found = 0;
  for (int i = 0; i < 400; ++i) {
    const std::string text = generated_text(rng);
    for (const AnalyzeOptions* options : {&phones, &every_type}) {
      const std::vector<Span> want = spans(plain.analyze(text, "en", *options));
      ASSERT_EQ(spans(engine.analyze(text, "en", *options)), want) << "«" << text << "»";
      found += want.size();
    }
    // Each candidate alone, down to the shortest texts a number fills
    // (eight digits, a Danish number).
    std::vector<std::string> alone_texts = {"32123456"};
    for (const Regex::Match& m : phone_candidate_regex().find_all(text)) {
      alone_texts.push_back(text.substr(m.start, m.end - m.start));
    }
    for (const std::string& alone : alone_texts) {
      ASSERT_EQ(spans(engine.analyze(alone, "en", phones)),
                spans(plain.analyze(alone, "en", phones)))
          << "«" << alone << "»";
    }
  }
  EXPECT_GT(found, 150u);
  EXPECT_EQ(spans(plain.analyze("32123456", "en", phones)).size(), 1u);
}

}  // namespace
}  // namespace maradune::analyzer
