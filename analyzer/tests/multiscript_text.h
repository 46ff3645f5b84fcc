#ifndef MARADUNE_ANALYZER_TESTS_MULTISCRIPT_TEXT_H_
#define MARADUNE_ANALYZER_TESTS_MULTISCRIPT_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace maradune::analyzer::testing {

// Well-formed UTF-8 of about `bytes` bytes, the same for the same seed:
// words of several scripts (Latin with capitals and "İ", Cyrillic, Greek
// with a final sigma, CJK, Arabic), combining marks, emoji, digits of many
// scripts, punctuation runs, identifiers the recognizers know and context
// words they look for. Pieces are mostly separated by spaces, but often
// glued into long runs without any.
inline std::string multiscript_text(uint64_t seed, size_t bytes) {
  static const char* const kPieces[] = {
      "Phone", "phone", "PHONE", "number", "Card", "card", "ssn", "IBAN", "call", "tel",
      "the", "The", "and", "İstanbul", "Straße", "café", "e\u0301", "naïve", "_id_", "x",
      "Москва", "ТЕЛЕФОН", "телефон", "ΟΔΟΣ", "ΣΑΣ", "οδός", "東京都", "電話番号", "مرحبا",
      "هاتف", "١٢٣٤", "۴۵۶", "१२३", "๑๒", "１２３", "Ⅻ", "½", "²", "\U0001F600",
      "\U0001F44D\U0001F3FD", "\u200D", "\u00A0", "\u3000", "...", "!?", "--", "\"'", "/", ",",
      "(212) 555-0147", "+44 20 7946 0958", "4111 1111 1111 1111", "078-05-1120", "192.168.0.1",
      "jane.doe@example.com", "2024-01-31", "GB82 WEST 1234 5698 7654 32", "12", "7", "305",
  };
  std::mt19937_64 rng(seed);
  std::string text;
  while (text.size() < bytes) {
    text += kPieces[rng() % std::size(kPieces)];
    const uint64_t gap = rng() % 10;
    if (gap < 6) {
      text += ' ';
    } else if (gap == 6) {
      text += "\n";
    } else if (gap == 7) {
      text += ", ";
    }  // else glued to the next piece
  }
  return text;
}

// The offsets of `text` that start a character, and its size.
inline std::vector<size_t> char_boundaries(const std::string& text) {
  std::vector<size_t> out;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) out.push_back(i);
  }
  return out;
}

}  // namespace maradune::analyzer::testing

#endif  // MARADUNE_ANALYZER_TESTS_MULTISCRIPT_TEXT_H_
