/*
 * Builds deterministic benchmark texts from fixed word and phrase tables. Every choice comes from
 * a xorshift generator that each call starts from the same seed, so a given byte count always
 * yields the same text. mixed_pii_text() writes sentences of filler words, sometimes followed by a
 * PII phrase; digit_dense_text() writes runs of digits joined by separators. Both loops check the
 * size only between sentences or runs, so the text can overshoot the requested bytes.
 */
#include "sample_text.h"

#include <cstdint>
#include <iterator>

namespace maradune::bench {
namespace {

// A fixed xorshift generator: the same text on every run and machine.
class Rng {
 public:
  uint64_t next() {
    // Each xor-shift step is invertible and maps zero to zero, so a non-zero state never reaches
    // zero.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  template <typename T, size_t N>
  const T& pick(const T (&items)[N]) {
    // Each pick consumes one draw, so adding or removing a pick changes every later choice in the
    // text.
    return items[next() % N];
  }

 private:
  uint64_t state_ = 0x9E3779B97F4A7C15ull;
};

constexpr const char* kFiller[] = {
    "the",     "meeting", "was",    "moved",  "to",      "next",   "week",    "because",
    "several", "people",  "could",  "not",    "attend",  "please", "confirm", "your",
    "address", "before",  "Friday", "and",    "send",    "the",    "report",  "café",
    "naïve",   "Zürich",  "über",   "東京",   "Москва",  "data",   "order",   "number",
};

constexpr const char* kPii[] = {
    "contact jane.doe@example.com for details",
    "call me at (212) 555-0147 tomorrow",
    "my phone number is +44 20 7946 0958",
    "card 4111-1111-1111-1111 expires soon",
    "IBAN GB82 WEST 1234 5698 7654 32 for the transfer",
    "server at 192.168.10.254 is down",
    "born on 1984-07-23 in Lisbon",
    "SSN 078-05-1120 on file",
    "see https://example.org/path?q=1 for more",
    "MAC 00:1B:44:11:3A:B7 registered",
    "date 12/05/2021 confirmed",
    "wallet 1A1zP1eP5QGefi2DMPTfTL5SLmv7DivfNa received",
    "NHS number 943 476 5919 recorded",
    "VIN 1HGCM82633A004352 on the title",
};

}  // namespace

std::string mixed_pii_text(size_t bytes) {
  Rng rng;
  std::string text;
  text.reserve(bytes + 256);
  while (text.size() < bytes) {
    // next() % 10 is 0 to 9, giving 6 to 15 filler words per sentence.
    int words = 6 + static_cast<int>(rng.next() % 10);
    for (int i = 0; i < words; ++i) {
      text += rng.pick(kFiller);
      text += ' ';
    }
    if (rng.next() % 3 == 0) {
      text += rng.pick(kPii);
      text += ' ';
    }
    text += ".\n";
  }
  return text;
}

std::string digit_dense_text(size_t bytes) {
  Rng rng;
  std::string text;
  text.reserve(bytes + 64);
  constexpr const char* kSeparators[] = {"-", " ", ".", ", ", " (", ") ", "/"};
  while (text.size() < bytes) {
    // Runs have 2 to 7 digits; about one run in eight is followed by "ref ".
    int digits = 2 + static_cast<int>(rng.next() % 6);
    for (int i = 0; i < digits; ++i) text += static_cast<char>('0' + rng.next() % 10);
    text += rng.pick(kSeparators);
    if (rng.next() % 8 == 0) text += "ref ";
  }
  return text;
}

}  // namespace maradune::bench
