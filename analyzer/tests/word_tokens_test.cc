#include "word_tokens.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "multiscript_text.h"

namespace maradune::analyzer {
namespace {

// The character test answers as ICU's properties do, for every code point
// (its answers for the first plane come from a table).
TEST(TokenCharTest, AgreesWithIcuEverywhere) {
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    const int8_t category = u_charType(c);
    const bool want = c == '_' || u_hasBinaryProperty(c, UCHAR_ALPHABETIC) ||
                      category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER ||
                      category == U_OTHER_NUMBER;
    ASSERT_EQ(is_token_char(c), want) << std::hex << c;
  }
}

using Spans = std::vector<std::tuple<size_t, size_t, bool>>;

Spans all_tokens(const std::string& text) {
  Spans out;
  for_each_token(text, [&](const TokenSpan& t) { out.emplace_back(t.start, t.end, t.ascii); });
  return out;
}

// The last `count` tokens of the whole text that end at or before `pos`.
Spans expected_before(const Spans& tokens, size_t pos, size_t count) {
  size_t y = 0;
  while (y < tokens.size() && std::get<1>(tokens[y]) <= pos) ++y;
  return Spans(tokens.begin() + static_cast<std::ptrdiff_t>(y - std::min(y, count)),
               tokens.begin() + static_cast<std::ptrdiff_t>(y));
}

Spans as_spans(std::span<const TokenSpan> tokens) {
  Spans out;
  for (const TokenSpan& t : tokens) out.emplace_back(t.start, t.end, t.ascii);
  return out;
}

// Reading back from each position gives the tokens that the scan of the
// whole text gives, whether the positions lie close together (scanned
// forward), far apart (read back from a restart point), inside long runs
// without spaces, or on the same offset twice.
TEST(TokensBeforeTest, MatchesWholeTextScanOnMultiScriptTexts) {
  for (uint64_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    const std::string text = testing::multiscript_text(seed, 500 + seed * 97);
    const Spans tokens = all_tokens(text);
    const std::vector<size_t> boundaries = testing::char_boundaries(text);
    std::mt19937_64 rng(seed);
    for (size_t count : {size_t{0}, size_t{1}, size_t{5}, size_t{64}}) {
      SCOPED_TRACE(count);
      std::vector<size_t> positions;
      const size_t picks = 1 + rng() % 40;
      for (size_t i = 0; i < picks; ++i) positions.push_back(boundaries[rng() % boundaries.size()]);
      // Clusters of nearby positions between the far jumps.
      for (size_t i = 0; i < picks; ++i) {
        const size_t at = rng() % boundaries.size();
        for (size_t k = at; k < std::min(boundaries.size(), at + 8); k += 1 + rng() % 3) {
          positions.push_back(boundaries[k]);
        }
      }
      std::sort(positions.begin(), positions.end());
      TokensBefore scan(text, count);
      for (size_t pos : positions) {
        ASSERT_EQ(as_spans(scan.at(pos)), expected_before(tokens, pos, count)) << "at " << pos;
      }
    }
  }
}

// A run of word characters far longer than the jump distance: positions
// inside it see the tokens before the run, and the run itself only once it
// ends; reading back never treats part of the run as a token.
TEST(TokensBeforeTest, LongRunsWithoutSeparators) {
  std::string text = "tel: ";
  for (int i = 0; i < 3000; ++i) text += i % 3 == 0 ? "東京" : (i % 3 == 1 ? "9" : "ΟΔΟΣ");
  text += " end";
  const Spans tokens = all_tokens(text);
  ASSERT_EQ(tokens.size(), 3u);
  for (size_t step : {size_t{1}, size_t{700}, size_t{5000}}) {
    TokensBefore scan(text, 5);
    for (size_t pos : testing::char_boundaries(text)) {
      if (pos % step != 0 && pos != text.size() - 4 && pos != text.size()) continue;
      ASSERT_EQ(as_spans(scan.at(pos)), expected_before(tokens, pos, 5)) << pos;
    }
  }
}

// Texts made of the characters where reading a byte at a time and decoding
// part ways: ASCII letters, digits and "_" right next to letters and numbers
// of two, three and four bytes, and separators of every length (marks,
// joiners, symbols, no-break spaces). Each text is read at every window
// size, from one token to more than fit without allocating, at positions
// close together (scanned forward), far apart (read back), inside long
// runs and long gaps (where reading back reaches the last position), and
// from the text's very start.
TEST(TokensBeforeTest, MatchesWholeTextScanOnCharacterMixes) {
  const std::vector<std::string> word_chars = {
      "a", "Z", "7", "_", "\u00E9", "\u212A", "\u0416", "\u6771", "\u0663", "\u216B",
      "\u00B2", "\U0001D400", "\U00020000"};
  const std::vector<std::string> separators = {
      " ", ",", "-", "\t", "\u0301", "\u00A0", "\u200D", "\u3000", "\U0001F600", "\u00B7"};
  std::mt19937_64 rng(11);
  auto pick = [&](const std::vector<std::string>& from) { return from[rng() % from.size()]; };
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    std::string text;
    if (rng() % 2 == 0) text += pick(separators);
    while (text.size() < 200 + rng() % 1500) {
      // Mostly short tokens and gaps, now and then one far longer than
      // the distance beyond which the scan reads back.
      const size_t letters = rng() % 10 == 0 ? 40 + rng() % 60 : 1 + rng() % 8;
      for (size_t i = 0; i < letters; ++i) text += pick(word_chars);
      const size_t gap = rng() % 10 == 0 ? 40 + rng() % 60 : 1 + rng() % 3;
      for (size_t i = 0; i < gap; ++i) text += pick(separators);
    }
    if (rng() % 2 == 0) text += pick(word_chars);
    const Spans tokens = all_tokens(text);
    const std::vector<size_t> boundaries = testing::char_boundaries(text);
    for (size_t count : {1, 2, 3, 5, 8, 9, 24, 64}) {
      SCOPED_TRACE(count);
      TokensBefore scan(text, count);
      size_t k = 0;
      while (k < boundaries.size()) {
        const size_t pos = boundaries[k];
        ASSERT_EQ(as_spans(scan.at(pos)), expected_before(tokens, pos, count)) << "at " << pos;
        const uint64_t kind = rng() % 3;
        k += kind == 0 ? rng() % 3 : (kind == 1 ? 1 + rng() % 20 : 20 + rng() % 200);
      }
    }
  }
}

}  // namespace
}  // namespace maradune::analyzer
