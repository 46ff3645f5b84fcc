#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "maradune/analyzer/analyzer_engine.h"

namespace maradune::analyzer {
namespace {

// Texts stitched from fragments that exercise many recognizers at once,
// with separators and letters of several scripts between them.
std::string random_text(uint64_t seed, size_t pieces) {
  static const char* const kPieces[] = {
      "4111 1111 1111 1111", "GB82 WEST 1234 5698 7654 32", "jane.doe@example.com",
      "(212) 555-0147", "+44 20 7946 0958", "192.168.0.1", "2024-01-31", "078-05-1120",
      "1HGCM82633A004352", "00:1B:44:11:3A:B7", "https://example.org/a?b=c", "943 476 5919",
      "000000000", "１２３４５６７８９", "٠١٢٣٤٥٦٧٨٩", "号", "д", "é", "e\u0301", "ß", "İ",
      "\u200D", "\u00A0", "\n", " ", "-", ".", "/", "(", ")", "+", "_", "ssn", "phone", "card",
      "Ⅻ", "½", "\U0001F600", "x",
  };
  std::string text;
  for (size_t i = 0; i < pieces; ++i) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    text += kPieces[(seed >> 33) % std::size(kPieces)];
  }
  return text;
}

bool on_boundary(const std::string& text, uint64_t offset) {
  return offset == text.size() || (static_cast<unsigned char>(text[offset]) & 0xC0) != 0x80;
}

// Whatever the text, the result is sorted, free of overlaps, inside the
// text on character boundaries, and scored within [0, 1].
TEST(AnalysisInvariantsTest, HoldOnStitchedTexts) {
  AnalyzerEngine engine;
  AnalyzeOptions options;
  options.context = {"card", "phone"};
  for (uint64_t seed = 1; seed <= 150; ++seed) {
    const std::string text = random_text(seed, 5 + seed % 60);
    const std::vector<Detection> found = engine.analyze(text, "en", options);
    for (size_t i = 0; i < found.size(); ++i) {
      const Detection& d = found[i];
      ASSERT_LE(d.start, d.end) << text;
      ASSERT_LE(d.end, text.size()) << text;
      EXPECT_TRUE(on_boundary(text, d.start) && on_boundary(text, d.end)) << text;
      EXPECT_GE(d.score, 0.0);
      EXPECT_LE(d.score, 1.0);
      if (i > 0) {
        const Detection& prev = found[i - 1];
        EXPECT_LE(prev.end, d.start) << "overlap in: " << text;
      }
    }
  }
}

}  // namespace
}  // namespace maradune::analyzer
