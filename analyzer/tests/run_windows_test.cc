// The runs of a pattern's characters around a text's digits, and the
// windows drawn from them: small fixtures for each rule, and texts built to
// make a careless walk quadratic or a careless plan large.

#include <gtest/gtest.h>
#include <unicode/utf8.h>

#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "digit_windows.h"
#include "regex.h"
#include "required_chars.h"
#include "search_plan.h"
#include "unicode_sets.h"
#include "window_checks.h"

namespace maradune::analyzer {
namespace {

icu::UnicodeSet set_of(std::string_view pattern) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeSet set(icu::UnicodeString::fromUTF8(pattern), status);
  EXPECT_TRUE(U_SUCCESS(status)) << pattern;
  return set;
}

struct Drawn {
  TextRanges runs;
  std::vector<Regex::Window> windows;
};

Drawn draw(std::string_view text, const MatchChars& chars, std::size_t min_bytes) {
  TextRanges digits;
  find_required_chars(text, &digits);
  Drawn drawn;
  digit_runs(text, digits, chars, &drawn.runs);
  run_windows(text, drawn.runs, min_bytes, &drawn.windows);
  return drawn;
}

using Windows = std::vector<std::tuple<std::size_t, std::size_t, std::size_t>>;

Windows as_tuples(const std::vector<Regex::Window>& windows) {
  Windows out;
  for (const Regex::Window& w : windows) out.emplace_back(w.begin, w.end, w.starts_before);
  return out;
}

TEST(RunWindowsTest, WindowsOfSmallTexts) {
  // Two numbers whose windows would lie 65 bytes apart.
  const std::string far_apart = "123" + std::string(67, ',') + "456";
  struct Case {
    std::string_view text;
    std::string_view chars;  // a set in ICU's syntax
    std::size_t min_bytes;
    Windows want;  // begin, end, starts_before
  };
  const Case kCases[] = {
      // Each run widened by one character on either side.
      {"x123y", "[0-9]", 3, {{0, 5, 2}}},
      {"123", "[0-9]", 1, {{0, 3, 3}}},
      // Runs shorter than a match are left out.
      {"12 345 6789", "[0-9]", 4, {{6, 11, 8}}},
      {"12 345 6789", "[0-9]", 5, {}},
      // Windows that would touch or overlap are merged, and so are windows
      // a few dozen bytes apart; windows further apart stay apart.
      {"123,456", "[0-9]", 3, {{0, 7, 5}}},
      {"123,,456", "[0-9]", 3, {{0, 8, 6}}},
      {"123,,,456", "[0-9]", 3, {{0, 9, 7}}},
      {far_apart, "[0-9]", 3, {{0, 4, 1}, {69, 73, 71}}},
      // A run of the characters without a digit holds no match, even
      // between digits close enough to make one stretch.
      {"1 abcdef 2", "[0-9a-z]", 3, {}},
      {"1 abcdef2", "[0-9a-z]", 3, {{1, 9, 7}}},
      // Characters beyond ASCII: the neighbour is a whole character, and
      // digits of other scripts count.
      {"é12é", "[0-9]", 2, {{0, 6, 3}}},
      {"a\u0663\u0664b", "[0-9\u0660-\u0669]", 2, {{0, 6, 4}}},
      {"\u0663\u0664", "[0-9]", 1, {}},
  };
  for (const Case& c : kCases) {
    const MatchChars chars(set_of(c.chars));
    const Drawn drawn = draw(c.text, chars, c.min_bytes);
    testing::expect_well_formed(c.text, drawn.windows);
    EXPECT_EQ(as_tuples(drawn.windows), c.want) << "«" << c.text << "» " << c.chars;
  }
}

// Megabytes of text shaped against the walk: a digit every other byte,
// long runs of the characters with a digit only at their far end, runs
// between digits with none, and characters beyond ASCII throughout. Every
// run's window must hold it, and the walk must stay linear (a quadratic
// one would not finish).
TEST(RunWindowsTest, HostileTextsOfMegabytes) {
  constexpr std::size_t kBytes = 4 << 20;
  const std::vector<std::string_view> shapes = {"1a", "1ab", "1abc", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa1",
                                                "1 aaaaaaaaaaaaaaaaaaaaaaaaaaaa 1 ",
                                                "\u0663é\u00a0x"};
  const MatchChars letters(set_of("[0-9a-z\\u0660-\\u0669é]"));
  const MatchChars digits_only(set_of("[0-9]"));
  for (std::string_view shape : shapes) {
    std::string text;
    text.reserve(kBytes + shape.size());
    while (text.size() < kBytes) text += shape;
    for (const MatchChars* chars : {&letters, &digits_only}) {
      const Drawn drawn = draw(text, *chars, 2);
      testing::expect_well_formed(text, drawn.windows);
      std::vector<Regex::Match> runs;
      for (const auto& [begin, end] : drawn.runs) {
        ASSERT_LT(begin, end);
        if (end - begin >= 2) runs.push_back({begin, end});
      }
      // Runs and windows are both in order: one walk pairs them.
      std::size_t w = 0;
      for (const Regex::Match& run : runs) {
        while (w < drawn.windows.size() && drawn.windows[w].end < run.end) ++w;
        ASSERT_LT(w, drawn.windows.size()) << shape;
        ASSERT_LE(drawn.windows[w].begin, run.start == 0 ? 0 : run.start - 1) << shape;
        ASSERT_LT(run.start, drawn.windows[w].starts_before) << shape;
      }
    }
    // The plan keeps no more than a few windows' worth of lists beside
    // the last ones it built, however many searches ask.
    SearchPlan plan(text);
    PatternNeeds needs;
    needs.required = kDigitBit;
    needs.chars = &letters;
    for (std::size_t min = 1; min < 12; ++min) {
      needs.min_bytes = min;
      testing::expect_well_formed(text, plan.windows(needs));
    }
  }
}

// The runs of a set's characters found by a plain walk over every
// character: the reference for char_runs(), whose probes look at few.
TextRanges runs_by_walking(std::string_view text, const icu::UnicodeSet& chars,
                           const icu::UnicodeSet& held, std::size_t shortest) {
  TextRanges runs;
  std::size_t start = 0;
  bool in_run = false, holds = false;
  const auto close = [&](std::size_t end) {
    if (in_run && (holds || held.isEmpty()) && end - start >= shortest) runs.emplace_back(start, end);
    in_run = holds = false;
  };
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    UChar32 c;
    U8_NEXT(text.data(), i, text.size(), c);
    if (!chars.contains(c)) {
      close(at);
      continue;
    }
    if (!in_run) start = at;
    in_run = true;
    holds = holds || held.contains(c);
  }
  close(text.size());
  return runs;
}

// Runs without a digit, on generated texts: what the probes find is what
// a walk over every character finds, for shortest matches of one byte to
// more than a word, one held byte or several, characters of two and four
// bytes among the members and at the probes.
TEST(RunWindowsTest, CharRunsMatchAWalkOverEveryCharacter) {
  struct Case {
    std::string_view chars;
    std::string_view held;  // empty: none
    std::size_t shortest;
  };
  const Case kCases[] = {
      {"[a-z]", "[]", 1},
      {"[a-z0-9]", "[]", 3},
      {"[a-zé\\U0001D7D8]", "[]", 12},
      {"[A-Z0-9]", "[]", 17},
      {"[a-z.@é]", "[@]", 6},
      {"[a-z:]", "[\\:]", 2},
      {"[a-z:@]", "[@\\:]", 4},
      {"[^ ]", "[]", 5},
  };
  constexpr std::string_view kPieces[] = {"a", "b", "zz", "Q", "7", "é", "\U0001D7D8", "東",
                                          " ", ".", "@", ":", "\u00A0"};
  std::mt19937_64 rng(0x636872);
  for (const Case& c : kCases) {
    const icu::UnicodeSet held = set_of(c.held);
    const MatchChars chars(set_of(c.chars), -1, c.shortest, &held);
    for (int i = 0; i < 3000; ++i) {
      std::string text;
      for (std::size_t n = rng() % 60; n > 0; --n) {
        const std::string_view piece = kPieces[rng() % std::size(kPieces)];
        // Long runs of one piece, so that runs reach every length.
        for (std::size_t k = rng() % 5 == 0 ? 1 + rng() % 20 : 1; k > 0; --k) text += piece;
      }
      TextRanges runs;
      char_runs(text, chars, &runs);
      ASSERT_EQ(runs, runs_by_walking(text, chars.set(), held, c.shortest))
          << c.chars << " " << c.held << " on «" << text << "»";
    }
  }
}

// Megabytes shaped against the probes: one run through the whole text,
// runs one byte shorter than a match, a held byte in every short run or
// in one endless run, members beyond ASCII. The walks must stay linear (a
// quadratic one would not finish) and find what a plain walk finds.
TEST(RunWindowsTest, CharRunsOnHostileTexts) {
  constexpr std::size_t kBytes = 4 << 20;
  const icu::UnicodeSet none;
  const icu::UnicodeSet at = set_of("[@]");
  const MatchChars long_words(set_of("[a-z@é]"), -1, 12, &none);
  const MatchChars mails(set_of("[a-z@é]"), -1, 6, &at);
  for (std::string_view shape : {"a", "aaaaaaaaaaa ", "a@", "@", "aaaa@ ", "ééééé ", "é"}) {
    std::string text;
    text.reserve(kBytes + shape.size());
    while (text.size() < kBytes) text += shape;
    for (const MatchChars* chars : {&long_words, &mails}) {
      TextRanges runs;
      char_runs(text, *chars, &runs);
      const icu::UnicodeSet& held = chars == &mails ? at : none;
      ASSERT_EQ(runs, runs_by_walking(text, chars->set(), held, chars->shortest())) << shape;
    }
  }
}

}  // namespace
}  // namespace maradune::analyzer
