/*
 * Builds benchmark text from one per-run xorshift64* generator. Prose comes from a word list that
 * mixes scripts. Generated identifiers are shaped to pass their own checks: cards carry a Luhn
 * digit and IBANs carry ISO 13616 check digits. Each public generator appends units until the text
 * reaches its byte target, so results run slightly longer than asked.
 */
#include "corpus.h"

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <vector>

#include "maradune/base/luhn.h"

namespace maradune::bench {
namespace {

// Several words use non-Latin scripts or accents, so word bytes are multi-byte UTF-8.
constexpr const char* kWords[] = {
    "the",      "meeting",  "was",     "moved",    "to",       "next",     "week",
    "because",  "several",  "people",  "could",    "not",      "attend",   "please",
    "confirm",  "your",     "address", "before",   "Friday",   "and",      "send",
    "report",   "of",       "in",      "a",        "with",     "for",      "on",
    "that",     "this",     "from",    "by",       "customer", "account",  "office",
    "invoice",  "delivery", "manager", "question", "answer",   "project",  "review",
    "we",       "they",     "will",    "have",     "been",     "would",    "about",
    "morning",  "evening",  "travel",  "hotel",    "contract", "signed",   "today",
    "café",     "naïve",    "Zürich",  "über",     "東京",     "Москва",   "Ελλάδα",
    "straße",   "façade",   "Kraków",  "São",      "Paulo",    "niño",     "résumé",
};

// Each lead-in ends in a space, so the value follows it directly.
constexpr const char* kLeadIns[] = {
    "contact ",       "call me at ",     "my number is ", "card ",     "pay with ",
    "IBAN ",          "the server at ",  "MAC ",          "born on ",  "SSN ",
    "see ",           "dated ",          "reach us on ",  "phone ",    "wire to ",
};

constexpr const char* kDomains[] = {".com", ".org", ".net", ".de", ".co.uk", ".io"};
// Sized 17 with the terminator; only indexes 0–15 are read.
constexpr char kHex[] = "0123456789ABCDEF";

// ISO 13616 check digits for a country code and account part.
std::string iban_check_digits(const std::string& country, const std::string& bban) {
  // The account part comes first, then the country, then "00" standing in for the check digits.
  std::string rearranged = bban + country + "00";
  int remainder = 0;
  for (char c : rearranged) {
    // Letters map to 10–35 and digits to themselves. The input must be uppercase letters and
    // digits only.
    int value = c >= 'A' ? c - 'A' + 10 : c - '0';
    // A two-digit value shifts the remainder by 100 and a digit by 10. The remainder stays below
    // 97, so the running value never overflows.
    remainder = (remainder * (value >= 10 ? 100 : 10) + value) % 97;
  }
  // Check digits range from 1 to 98 and are printed with a leading zero, so 7 becomes "07".
  int check = 98 - remainder;
  return {static_cast<char>('0' + check / 10), static_cast<char>('0' + check % 10)};
}

}  // namespace

// Setting the low bit keeps the state nonzero; a zero state would stay zero forever.
Corpus::Corpus(std::uint64_t seed) : state_(seed | 1) {}

std::uint64_t fresh_seed() {
  // Mixing both clocks with the process id keeps seeds apart for runs started at the same instant.
  auto now = std::chrono::steady_clock::now().time_since_epoch().count() ^
             std::chrono::system_clock::now().time_since_epoch().count();
  return static_cast<std::uint64_t>(now) * 0x9E3779B97F4A7C15ull ^
         (static_cast<std::uint64_t>(getpid()) << 32);
}

// xorshift64*: fast, and plenty for text that only has to be new.
std::uint64_t Corpus::next() {
  state_ ^= state_ >> 12;
  state_ ^= state_ << 25;
  state_ ^= state_ >> 27;
  // The shifted state is multiplied on output only; `state_` keeps the xorshift value.
  return state_ * 0x2545F4914F6CDD1Dull;
}

void Corpus::digits(std::string& out, int count) {
  for (int i = 0; i < count; ++i) out += static_cast<char>('0' + below(10));
}

void Corpus::word(std::string& out) { out += kWords[below(std::size(kWords))]; }

void Corpus::pii(std::string& out) {
  out += kLeadIns[below(std::size(kLeadIns))];
  std::string value;
  // Twelve kinds: cases 0–10 plus the default.
  switch (below(12)) {
    case 0:  // e-mail
      word(value);
      value += '.';
      word(value);
      value += '@';
      word(value);
      value += kDomains[below(std::size(kDomains))];
      break;
    case 1:  // North American number
      value += '(';
      // The area code and the exchange each start with a digit from 2 to 9.
      value += static_cast<char>('2' + below(8));
      digits(value, 2);
      value += ") ";
      value += static_cast<char>('2' + below(8));
      digits(value, 2);
      value += '-';
      digits(value, 4);
      break;
    case 2:  // international numbers
      value += below(2) == 0 ? "+44 20 " : "+49 30 ";
      digits(value, 4);
      value += ' ';
      digits(value, 4);
      break;
    case 3:  // dotted national style
      // A leading "0" and one digit, then four dot-separated pairs, for example "01.23.45.67.89".
      value += '0';
      digits(value, 1);
      for (int i = 0; i < 4; ++i) {
        value += '.';
        digits(value, 2);
      }
      break;
    case 4: {  // card number, grouped by four
      // "4" plus 14 digits is 15 digits; the Luhn check digit makes 16.
      std::string body = "4";
      digits(body, 14);
      std::vector<std::uint8_t> values;
      for (char c : body) values.push_back(static_cast<std::uint8_t>(c - '0'));
      body += static_cast<char>('0' + base::luhn_check_digit(values));
      // One separator is drawn per card and used between all four groups.
      const char separator = below(2) == 0 ? '-' : ' ';
      for (int i = 0; i < 16; i += 4) {
        if (i > 0) value += separator;
        value += body.substr(i, 4);
      }
      break;
    }
    case 5: {  // IBAN, printed in groups of four
      std::string bban;
      for (int i = 0; i < 4; ++i) bban += static_cast<char>('A' + below(26));
      // Four letters and 14 digits make an 18-character account part. With "GB" and two check
      // digits the IBAN has 22 characters: five groups of four and one of two.
      digits(bban, 14);
      std::string iban = "GB" + iban_check_digits("GB", bban) + bban;
      for (std::size_t i = 0; i < iban.size(); i += 4) {
        if (i > 0) value += ' ';
        value += iban.substr(i, 4);
      }
      break;
    }
    case 6:  // IPv4
      for (int i = 0; i < 4; ++i) {
        if (i > 0) value += '.';
        value += std::to_string(below(256));
      }
      break;
    case 7:  // MAC
      for (int i = 0; i < 6; ++i) {
        if (i > 0) value += ':';
        value += kHex[below(16)];
        value += kHex[below(16)];
      }
      break;
    case 8: {  // date
      char date[16];
      // Positional arguments print the same year, month and day as day/month/year in the second
      // form. Days stop at 28, so every month's date is real.
      std::snprintf(date, sizeof date, below(2) == 0 ? "%04d-%02d-%02d" : "%3$02d/%2$02d/%1$04d",
                    static_cast<int>(1940 + below(85)), static_cast<int>(1 + below(12)),
                    static_cast<int>(1 + below(28)));
      value += date;
      break;
    }
    case 9: {  // US SSN
      char ssn[16];
      // Fields fall in 001–665, 01–99 and 0001–9999, so none is all zeros.
      std::snprintf(ssn, sizeof ssn, "%03d-%02d-%04d", static_cast<int>(1 + below(665)),
                    static_cast<int>(1 + below(99)), static_cast<int>(1 + below(9999)));
      value += ssn;
      break;
    }
    case 10:  // URL
      value += "https://www.";
      word(value);
      value += ".com/";
      word(value);
      value += "?id=";
      digits(value, 6);
      break;
    default:  // a bare reference number
      // A run of 6 to 13 digits.
      digits(value, 6 + static_cast<int>(below(8)));
      break;
  }
  out += value;
}

void Corpus::sentence(std::string& out) {
  // Each sentence has 6 to 17 words, and about one gap in nine gets a comma.
  const int words = 6 + static_cast<int>(below(12));
  for (int i = 0; i < words; ++i) {
    if (i > 0) out += below(9) == 0 ? ", " : " ";
    word(out);
  }
}

std::string Corpus::mixed_paragraph(std::size_t bytes) {
  std::string text;
  // The loop overshoots by at most one sentence plus one identifier, so the extra reserve usually
  // avoids regrowth.
  text.reserve(bytes + 256);
  while (text.size() < bytes) {
    sentence(text);
    // About one sentence in three gets an identifier before its full stop.
    if (below(3) == 0) {
      text += ' ';
      pii(text);
    }
    text += ". ";
  }
  return text;
}

std::string Corpus::plain_paragraph(std::size_t bytes) {
  std::string text;
  text.reserve(bytes + 256);
  while (text.size() < bytes) {
    sentence(text);
    // About one sentence in five ends in a question mark.
    text += below(5) == 0 ? "? " : ". ";
  }
  return text;
}

std::string Corpus::scattered_digits(std::size_t bytes) {
  std::string text;
  text.reserve(bytes + 64);
  while (text.size() < bytes) {
    const std::size_t start = text.size();
    // Words are added until at least 16 bytes have been appended. The digit then sits right before
    // the next word, with no space after it.
    while (text.size() - start < 16) {
      word(text);
      text += ' ';
    }
    text += static_cast<char>('0' + below(10));
  }
  return text;
}

std::string Corpus::numeric_csv(std::size_t bytes) {
  std::string text;
  text.reserve(bytes + 128);
  char field[32];
  while (text.size() < bytes) {
    // Each row holds an integer below 10^6, one below 100, an amount with two decimals, a date
    // from 2000 to 2025, and an integer below 10^10.
    text += std::to_string(below(1000000));
    text += ',';
    text += std::to_string(below(100));
    // At most 16 characters, well inside the 32-byte field.
    std::snprintf(field, sizeof field, ",%llu.%02llu,",
                  static_cast<unsigned long long>(below(100000)),
                  static_cast<unsigned long long>(below(100)));
    text += field;
    std::snprintf(field, sizeof field, "%04d-%02d-%02d,", static_cast<int>(2000 + below(26)),
                  static_cast<int>(1 + below(12)), static_cast<int>(1 + below(28)));
    text += field;
    text += std::to_string(below(10000000000ull));
    text += '\n';
  }
  return text;
}

}  // namespace maradune::bench
