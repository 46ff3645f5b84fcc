// Searching only around a text's digits against searching all of it: for
// patterns every match of which holds a digit, both must find the same
// matches in the same order.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "country_recognizers.h"
#include "digit_windows.h"
#include "general_recognizers.h"
#include "maradune/base/utf8.h"
#include "pattern_prefilter.h"
#include "recognizer_table.h"
#include "regex.h"
#include "search_plan.h"
#include "window_checks.h"

namespace maradune::analyzer {
namespace {

// Patterns that put matches hard against the windows' edges: a digit only
// at a match's far end, word tests on one side or both, edges that take
// either kind of character, anchors, classes whose members take up to four
// bytes, and alternatives whose order decides the match.
const std::vector<std::string_view>& edge_patterns() {
  static const auto* patterns = new std::vector<std::string_view>{
      R"(\b[a-z]{1,5}[0-9]\b)",
      R"(\b[0-9][a-z]{1,5}\b)",
      R"(\b[a-z]{1,5}\d\b)",
      R"(\b\d[a-z]{1,5}\b)",
      R"((?i)\b[a-zé]{0,3}\d{1,3}(?:[.,]\d{1,2})?\b)",
      R"(\d{2}[ -]?\d{2})",
      R"(\b\w{0,3}\d\w{0,3})",
      R"(\d{2}\w{0,2}\b)",
      R"(^\d{1,3})",
      R"(\d{1,3}$)",
      R"(\b[a-z.]\d{2,3}\b)",
      R"(\b\d{2,3}[a-z.]\b)",
      R"((?i)\bk\d{3})",
      R"(\b(?:\d{2}|\d{2}[a-z]{1,4})\b)",
      R"(\b\d{1,2}[/.-]\d{1,2}\b)",
      R"([a-z]{0,4}\d)",
      // Matches without a digit, kept to the runs that the text's scan
      // finds: folding, members beyond ASCII, "@" and ":", anchors.
      R"((?i)\b[abk]{12,}\b)",
      R"([^\s\d,]{12,13})",
      R"(\b[a-zé_]{2,}@[a-z.]{2,}\b)",
      R"((?:[a-z0-9]{1,2}:){2}[a-z0-9]{1,2})",
      R"(^[a-z_]{12})",
      R"([a-z.]{12}$)",
  };
  return *patterns;
}

// Pieces of generated text: letters that the patterns take or refuse,
// digits of one to four bytes (ASCII, Arabic-Indic, mathematical), word
// characters beyond ASCII (é, the Kelvin sign that folds to k, 東) and
// separators, among them a space beyond ASCII, "@" and ":".
constexpr std::string_view kPieces[] = {
    "a", "b", "k", "z", "Q", "é", "\u212A", "東", "_",
    "0", "1", "7", "\u0663", "\U0001D7D8",
    " ", ".", ",", "-", "/", "\u00A0", "!", "@", ":",
};
constexpr size_t kFirstDigit = 9, kFirstSeparator = 14;

// A text of runs of letters, digits and separators; the runs' lengths and
// the gaps between digits vary enough to put matches at every offset from
// a window's edge and to make windows merge or stay apart.
std::string generated_text(std::mt19937_64& rng) {
  std::string text;
  const size_t runs = rng() % 14;
  for (size_t r = 0; r < runs; ++r) {
    const size_t kind = rng() % 3;
    const size_t length = 1 + rng() % (kind == 2 ? 3 : 7);
    for (size_t i = 0; i < length; ++i) {
      size_t piece;
      if (kind == 0) {
        piece = rng() % kFirstDigit;
      } else if (kind == 1) {
        piece = kFirstDigit + rng() % (kFirstSeparator - kFirstDigit);
      } else {
        piece = kFirstSeparator + rng() % (std::size(kPieces) - kFirstSeparator);
      }
      // Mostly ASCII, so that long matches form.
      if (rng() % 4 != 0 && kind == 0) piece = rng() % 4;
      if (rng() % 4 != 0 && kind == 1) piece = kFirstDigit + rng() % 3;
      text += kPieces[piece];
    }
  }
  return text;
}

// The windows the engine would search for `pattern` in `text`.
std::vector<Regex::Window> windows_for(const PatternPrefilter& prefilter, std::string_view pattern,
                       std::string_view text) {
  SearchPlan plan(text);
  return plan.windows(prefilter.needs(pattern));
}

std::vector<Regex::Match> windowed_matches(const Regex& re, std::string_view text,
                                           const std::vector<Regex::Window>& windows) {
  std::vector<Regex::Match> found;
  re.for_each_match_in(text, windows, [&](const Regex::Match& m) { found.push_back(m); });
  return found;
}

using testing::expect_well_formed;

TEST(WindowedSearchTest, EdgePatternsQualify) {
  const PatternPrefilter prefilter(edge_patterns());
  for (std::string_view pattern : edge_patterns()) {
    EXPECT_TRUE(Regex(pattern).ok()) << pattern;
    EXPECT_NE(prefilter.needs(pattern).chars, nullptr) << pattern;
  }
  // A short pattern that can match without a digit is searched whole; one
  // without a bound on its length is still made of its characters.
  const std::vector<std::string_view> others = {R"(\b[a-z]+\d\b)", R"(\b[a-z0-9]{3}\b)"};
  const PatternPrefilter other(others);
  EXPECT_NE(other.needs(others[0]).chars, nullptr);
  EXPECT_EQ(other.needs(others[1]).chars, nullptr);
  EXPECT_EQ(other.needs("not among them").chars, nullptr);
}

// Matches hard against a window's edges, chosen by hand: the guard
// character is a window's first or last byte, digits at the text's start
// and end, characters of several bytes at the edges, stretches whose
// windows merge, a match that runs on into the next stretch.
TEST(WindowedSearchTest, MatchesAtWindowEdges) {
  struct Case {
    std::string_view pattern;
    std::string_view text;
    std::vector<Regex::Match> want;
  };
  const Case cases[] = {
      // Five letters, then the digit: the space before is the window's
      // first byte, the one after its last.
      {R"(\b[a-z]{1,5}[0-9]\b)", "xx abcde1 yy", {{3, 9}}},
      {R"(\b[0-9][a-z]{1,5}\b)", "xx 1abcde yy", {{3, 9}}},
      {R"(\b[a-z]{1,5}[0-9]\b)", "abcde1", {{0, 6}}},
      {R"(\b[a-z]{1,5}[0-9]\b)", "xx éabcde1", {}},
      {R"(\b[a-z]{1,5}\d\b)", "é abcde\U0001D7D8 é", {{3, 12}}},
      {R"(\b[a-z]{1,5}\d\b)", "xxxxxx\u00A0abcde\U0001D7D8", {{8, 17}}},
      {R"(\b[a-z]{1,5}\d\b)", "éabcde1", {}},
      {R"(\b\d[a-z]{1,5}\b)", "1abcde東", {}},
      {R"(\b\d[a-z]{1,5}\b)", "1abcde\u00A0", {{0, 6}}},
      {R"(\b\d[a-z]{1,5}\b)", "qq 1abcde, 2ab", {{3, 9}, {11, 14}}},
      // A match that starts in one stretch's window and ends in the next
      // one's: the stretches are searched as one.
      {R"(\d{2}[ -]?\d{2})", "1 12 34 5678 9", {{2, 7}, {8, 12}}},
      {R"(\b(?:\d{2}|\d{2}[a-z]{1,4})\b)", "12abcd 34", {{0, 6}, {7, 9}}},
      // Digits of two and four bytes at the text's edges.
      {R"(\b\w{0,3}\d\w{0,3})", "\u0663ab", {{0, 4}}},
      {R"(\d{2}\w{0,2}\b)", "ab \U0001D7D8\U0001D7D8", {{3, 11}}},
      {R"(^\d{1,3})", "123 456", {{0, 3}}},
      {R"(\d{1,3}$)", "123 456", {{4, 7}}},
      // The edge that takes either kind of character, at the text's start.
      {R"(\b[a-z.]\d{2,3}\b)", ".12 a345", {{4, 8}}},
      {R"(\b[a-z.]\d{2,3}\b)", "a12 .345", {{0, 3}}},
      {R"(\b[a-z.]\d{2,3}\b)", "x.12", {{1, 4}}},
      {R"((?i)\bk\d{3})", "\u212A123 k456", {{0, 6}, {7, 11}}},
      // Runs without a digit: folded and multi-byte members at the text's
      // edges, a run one short, the guard just past a run's end.
      {R"((?i)\b[abk]{12,}\b)", "\u212Aaaaaaaaaaab", {{0, 14}}},
      {R"((?i)\b[abk]{12,}\b)", "x aaaaaaaaaaa\u212A", {{2, 16}}},
      {R"((?i)\b[abk]{12,}\b)", "aaaaaaaaaaa b", {}},
      {R"((?i)\b[abk]{12,}\b)", "aaaaaaaaaaaaé", {}},
      {R"(\b[a-zé_]{2,}@[a-z.]{2,}\b)", "éé@ab, é@ab, ab@ab.é", {{0, 7}, {16, 22}}},
      {R"(^[a-z_]{12})", "abcdefghijkl abcdefghijkl", {{0, 12}}},
      {R"([a-z.]{12}$)", "abcdefghijkl abcdefghijkl", {{13, 25}}},
  };
  for (const Case& c : cases) {
    const Regex re(c.pattern);
    const PatternPrefilter prefilter({c.pattern});
    const std::vector<Regex::Window> windows = windows_for(prefilter, c.pattern, c.text);
    EXPECT_EQ(re.find_all(c.text), c.want) << c.pattern << " on «" << c.text << "»";
    EXPECT_EQ(windowed_matches(re, c.text, windows), c.want)
        << c.pattern << " on «" << c.text << "»";
  }
}

// Every edge pattern and every built-in one that qualifies, on generated
// texts: the windows are well formed and the windowed search finds what
// the whole-text search finds.
TEST(WindowedSearchTest, SameMatchesAsTheWholeText) {
  std::vector<std::string_view> patterns = edge_patterns();
  for (const auto* table : {&general_recognizer_rows(), &country_recognizer_rows()}) {
    for (const RecognizerRow& row : *table) {
      for (const PatternRow& p : row.patterns) patterns.push_back(p.regex);
    }
  }
  const PatternPrefilter prefilter(patterns);
  std::vector<Regex> compiled;
  std::vector<PatternNeeds> needs;
  for (std::string_view pattern : patterns) {
    const PatternNeeds each = prefilter.needs(pattern);
    if (each.chars == nullptr) continue;
    compiled.emplace_back(pattern);
    needs.push_back(each);
  }
  ASSERT_GT(compiled.size(), edge_patterns().size() + 20);

  std::mt19937_64 rng(0x77696e);
  size_t matches = 0;
  for (int i = 0; i < 6000; ++i) {
    const std::string text = generated_text(rng);
    SearchPlan plan(text);
    for (size_t p = 0; p < compiled.size(); ++p) {
      const std::vector<Regex::Window>& windows = plan.windows(needs[p]);
      expect_well_formed(text, windows);
      const std::vector<Regex::Match> want = compiled[p].find_all(text);
      ASSERT_EQ(windowed_matches(compiled[p], text, windows), want)
          << compiled[p].pattern() << " on «" << text << "»";
      matches += want.size();
    }
  }
  EXPECT_GT(matches, 20000u);
}

// Matches whose digits lie further apart than the prefilter joins digits
// into one stretch, and matches reaching far past their last digit: the
// windows of such stretches must still take the whole match.
TEST(WindowedSearchTest, MatchesSpanningSeveralStretches) {
  const std::vector<std::string_view> patterns = {
      R"(\d[a-z ]{17,40}\d)",
      R"(\b\d{2}(?:[a-z ]{10,20}\d){1,3}\b)",
      R"((?i)\b[a-z]{2}\d{2}(?:[ ]?[a-z0-9]){11,30}\b)",
  };
  const PatternPrefilter prefilter(patterns);
  constexpr std::string_view kPieces[] = {"1", "23", "\u0663", "x", "qr", "é", " ", "  ", "-"};
  std::mt19937_64 rng(0x737472);
  size_t matches = 0;
  for (int i = 0; i < 4000; ++i) {
    std::string text;
    for (size_t n = rng() % 40; n > 0; --n) {
      const std::string_view piece = kPieces[rng() % std::size(kPieces)];
      // Long runs of letters or spaces put the next digit far away.
      for (size_t k = piece == "x" || piece == " " ? 1 + rng() % 24 : 1; k > 0; --k) text += piece;
    }
    for (std::string_view pattern : patterns) {
      const std::vector<Regex::Window> windows = windows_for(prefilter, pattern, text);
      expect_well_formed(text, windows);
      const Regex re(pattern);
      const std::vector<Regex::Match> want = re.find_all(text);
      ASSERT_EQ(windowed_matches(re, text, windows), want) << pattern << " on «" << text << "»";
      matches += want.size();
    }
  }
  EXPECT_GT(matches, 1000u);
}

}  // namespace
}  // namespace maradune::analyzer
