#include "required_chars.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace maradune::analyzer {
namespace {

struct Scan {
  uint32_t found = 0;
  TextRanges digits;
  friend bool operator==(const Scan&, const Scan&) = default;
};

// The plain way: decode every character, ask ICU whether it is a decimal
// digit, then join digit spans no more than kDigitGap bytes apart.
Scan reference_scan(std::string_view text) {
  Scan scan;
  TextRanges spans;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t n = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < n;) {
    const int32_t start = i;
    UChar32 c;
    U8_NEXT(bytes, i, n, c);
    if (u_charType(c) == U_DECIMAL_DIGIT_NUMBER) {
      scan.found |= kDigitBit;
      spans.emplace_back(start, i);
    }
    if (c == '@') scan.found |= kAtBit;
    if (c == ':') scan.found |= kColonBit;
  }
  for (const auto& span : spans) {
    if (!scan.digits.empty() && span.first - scan.digits.back().second <= kDigitGap) {
      scan.digits.back().second = span.second;
    } else {
      scan.digits.push_back(span);
    }
  }
  return scan;
}

Scan fast_scan(std::string_view text) {
  Scan scan;
  scan.digits.emplace_back(1, 2);  // must be replaced
  scan.found = find_required_chars(text, &scan.digits);
  return scan;
}

std::string describe(const Scan& scan) {
  std::string out = "bits " + std::to_string(scan.found) + ":";
  for (const auto& [b, e] : scan.digits) out += " [" + std::to_string(b) + "," + std::to_string(e) + ")";
  return out;
}

void expect_same_scan(std::string_view text) {
  const Scan want = reference_scan(text);
  const Scan got = fast_scan(text);
  EXPECT_EQ(got, want) << "«" << text << "»\n got " << describe(got) << "\nwant " << describe(want);
}

// Every ASCII byte at every position of a few words of letters: the bytes
// on either side of "0".."9", ":" and "@" must neither be missed nor taken
// for them, whichever lane of a word they fall in.
TEST(RequiredCharsTest, EveryAsciiByteAtEveryPosition) {
  for (int byte = 1; byte < 0x80; ++byte) {
    for (size_t length : {1u, 7u, 8u, 9u, 17u, 24u}) {
      for (size_t at = 0; at < length; ++at) {
        std::string text(length, 'a');
        text[at] = static_cast<char>(byte);
        expect_same_scan(text);
      }
    }
    if (::testing::Test::HasFailure()) return;
  }
}

// Generated texts mixing ASCII, digits of other scripts (two-, three- and
// four-byte), characters that share their first bytes with such digits
// without being digits, "@", ":", letters and marks, each scanned from
// every starting character of its first sixteen bytes.
TEST(RequiredCharsTest, MatchesAPlainScanOnGeneratedTexts) {
  const char* const kPieces[] = {
      "a", "Z", " ", "the ", "report ", ".", "/", ";", "?", "A", "`", "\x7F", "\t", "\n",
      "0", "5", "9", "@", ":", "::", "12", "2024-01-31",
      "\u0660", "\u0669", "\u066A", "\u06F5", "\u0964", "\u0966", "\u096F", "\u09E7", "\u0E51",
      "\uFF10", "\uFF19", "\uFF1A", "\uFF20", "\U0001D7CE", "\U0001D7FF", "\U0001D7CD",
      "é", "ß", "東京", "привет", "😀", "\u0301", "\u00B2", "\u00BD", "\u216B", "\u00A0", "\u3000",
  };
  std::mt19937_64 random(20261212);
  for (int t = 0; t < 3000; ++t) {
    std::string text;
    const size_t pieces = random() % 60;
    // Some texts long on digits, some with digits far apart, so that
    // stretches both join and split.
    const uint64_t filler_odds = random() % 4;
    for (size_t k = 0; k < pieces; ++k) {
      if (random() % 4 < filler_odds) {
        text.append(random() % 24, 'x');
      } else {
        text += kPieces[random() % std::size(kPieces)];
      }
    }
    for (size_t start = 0; start < std::min<size_t>(text.size(), 16); ++start) {
      if ((static_cast<uint8_t>(text[start]) & 0xC0) == 0x80) continue;
      expect_same_scan(std::string_view(text).substr(start));
    }
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(RequiredCharsTest, EmptyAndDigitFreeTexts) {
  TextRanges digits{{0, 1}};
  EXPECT_EQ(find_required_chars("", &digits), 0u);
  EXPECT_TRUE(digits.empty());
  EXPECT_EQ(find_required_chars("Le rapport a été envoyé; 東京 ½ Ⅻ ²", &digits), 0u);
  EXPECT_TRUE(digits.empty());
}

}  // namespace
}  // namespace maradune::analyzer
