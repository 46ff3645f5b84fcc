#ifndef MARADUNE_ANALYZER_TESTS_MULTISCRIPT_TEXT_H_
#define MARADUNE_ANALYZER_TESTS_MULTISCRIPT_TEXT_H_

// Seeded generators of multi-script texts: the input of tests that compare
// a fast path with a plain one. MultiscriptText mixes scripts, digit
// systems and the typical shapes of every entity type with near misses of
// them; multiscript_text() stresses what tokens are made of.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace maradune::analyzer::testing {

class MultiscriptText {
 public:
  struct Mix {
    bool digits = true;    // false: prose with no digit of any script
    bool entities = true;  // entity shapes and near misses among the words
    bool noise = true;     // short runs of random characters
  };

  explicit MultiscriptText(uint64_t seed) : state_(seed) {}

  // A paragraph of about `bytes` bytes (never cut inside a character).
  std::string paragraph(size_t bytes, const Mix& mix) {
    std::string text;
    while (text.size() < bytes) {
      uint64_t roll = below(100);
      if (mix.entities && mix.digits && roll < 14) {
        entity(&text);
      } else if (mix.noise && roll < 18) {
        noise(&text, mix.digits);
      } else if (mix.entities && roll < 22) {
        letters_only_entity(&text);
      } else {
        word(&text);
      }
      separator(&text);
    }
    return text;
  }

 private:
  static constexpr const char* kLatin[] = {
      "the", "report", "was", "sent", "to", "our", "office", "on", "Monday", "please", "call",
      "card", "phone", "account", "number", "date", "born", "email", "iban", "ssn", "visa",
      "Straße", "café", "naïve", "Ærø", "İstanbul", "façade", "LMAOOO", "Mississippi",
      "Lorem", "ipsum", "x", "ID", "No", "tel", "fax", "www", "http", "at", "dot"};
  static constexpr const char* kOther[] = {
      "привет", "номер", "телефона", "Москва", "東京都", "電話番号", "个人信息", "의", "서울",
      "مرحبا", "رقم", "الهاتف", "नमस्ते", "संख्या", "Αθήνα", "τηλέφωνο", "שלום", "ไทย",
      "e\u0301te\u0301", "\u00C5ngstro\u0308m", "ǅemal", "ﬁle", "Ⅻ", "½", "😀"};
  static constexpr const char* kSeparators[] = {
      " ", " ", " ", " ", ", ", ". ", "\n", "\t", "\u00A0", " (", ") ", "/", ": ", "; ", "-",
      "_", "@", "\u3000", "\u200D", " — ", "\u0301", ""};

  // Digit systems the Unicode \d accepts: ASCII, Arabic-Indic, Extended
  // Arabic-Indic, Devanagari, Bengali, Thai, fullwidth.
  static bool is_digit(char32_t c) {
    for (char32_t zero : kZeros) {
      if (c >= zero && c <= zero + 9) return true;
    }
    return false;
  }

  static constexpr char32_t kZeros[] = {U'0', U'\u0660', U'\u06F0', U'\u0966',
                                        U'\u09E6', U'\u0E50', U'\uFF10'};

  // Entity shapes: D a digit (in the piece's digit system), N an ASCII
  // digit, L an upper-case letter, l a lower-case one, H a hex digit, B a
  // base58 character, E a bech32 one, V a VIN character; a backquote
  // takes the next character as it is.
  static constexpr const char* kShapes[] = {
      // cards, IBANs, crypto
      "4111 1111 1111 1111", "NNNN NNNN NNNN NNNN", "DDDD-DDDDDD-DDDDD", "5NNNNNNNNNNNNNNN",
      "GB82 WEST 1234 5698 7654 32", "DE89370400440532013000", "LLNN LLLL NNNN NNNN NNNN NN",
      "1BBBBBBBBBBBBBBBBBBBBBBBBBBBBBB", "3BBBBBBBBBBBBBBBBBBBBBBBBB", "0xHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH",
      "bc1qEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEE", "ltc1EEEEEEEEEE",
      // contact and network
      "jane.doe@example.com", "l.l-l_l@lll.lll.org", "x@y.z", "https://example.org/a?b=c&d=N",
      "www.lll.com/N", "http://[::1]:80/", "NNN.NNN.N.NN", "DD.DD.DD.DD", "192.168.0.1", "256.1.1.1",
      "2001:0db8:85a3:0000:0000:8a2e:0370:7334", "HHHH:HHHH:HHHH:HHHH:HHHH:HHHH:HHHH:HHHH",
      "HH:HH:HH:HH:HH:HH", "HH-HH-HH-HH-HH-HH", "00:1B:44:11:3A:B7",
      // dates and devices
      "DD/DD/DDDD", "D.D.DD", "NNNN-NN-NN", "2024-01-31", "31-12-1999", "DD-DDDDDD-DDDDDD-D",
      "490154203237518", "1HGCM82633A004352", "VVVVVVVVVVVVVVVVV",
      // phone numbers
      "(212) 555-0147", "+44 20 7946 0958", "+1 DDD DDD DDDD", "DDD.DDD.DDDD", "+49 30 901820",
      "0DDDD DDDDDD", "+33 1 23 45 67 89", "+81-3-1234-5678", "DDDDDDDDDD",
      // national identifiers
      "078-05-1120", "DDD-DD-DDDD", "DDD DDD DDDD", "`LL DD DD DD A", "AB 12 34 56 C", "DDDDDDDD`L",
      "`XDDDDDDD`L", "DDDDDDDDDDD", "`SDDDDDDD`L", "DDDDDDDD`L", "DD DDD DDD DDD", "DDD DDD DDD",
      "DDDD DDDDD D", "DDDD DDDD DDDD", "lllllNNNNl", "lllNNNNNNN", "lNNNNNNN", "llNNlNNNN",
      "llllllNNlNNlNNNl", "llNNNNNNNl", "DDDDDD-DDD`L", "9DD-DD-DDDD", "DDD.DDD.DDD-DD",
      "DD.DDD.DDD/DDDD-DD", "DD.DD.DD-DDD.DD", "DDDDDDDDDDDDDDDDD`X", "DDD-DDD-DDD DD",
      "DDDDDD-DDDD", "DDDDDDDDDDDDD", "DDDDDD-DDDDDDD", "llllNNNNNNlll", "llllNNNNNNllllllNN",
      "lNNNNNNNNN", "DDDDDD/DDDD", "K1A 0B1", "20DD/DDDDDD/DD", "4DDDDDDDDD"};

  uint64_t next() {
    // splitmix64
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  uint64_t below(uint64_t n) { return next() % n; }

  template <typename T, size_t N>
  const T& pick(const T (&items)[N]) {
    return items[below(N)];
  }

  static void append(std::string* out, char32_t c) {
    if (c < 0x80) {
      out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out->push_back(static_cast<char>(0xC0 | (c >> 6)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out->push_back(static_cast<char>(0xE0 | (c >> 12)));
      out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out->push_back(static_cast<char>(0xF0 | (c >> 18)));
      out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }

  char from(std::string_view alphabet) { return alphabet[below(alphabet.size())]; }

  void word(std::string* out) { *out += below(4) == 0 ? pick(kOther) : pick(kLatin); }

  void separator(std::string* out) { *out += below(3) == 0 ? pick(kSeparators) : " "; }

  void render(std::string_view shape, std::string* out) {
    const char32_t zero = below(4) == 0 ? pick(kZeros) : U'0';
    for (size_t i = 0; i < shape.size(); ++i) {
      char c = shape[i];
      switch (c) {
        case 'D': append(out, zero + static_cast<char32_t>(below(10))); break;
        case 'N': out->push_back(static_cast<char>('0' + below(10))); break;
        case 'L': out->push_back(static_cast<char>('A' + below(26))); break;
        case 'l': out->push_back(static_cast<char>('a' + below(26))); break;
        case 'H': out->push_back(from("0123456789abcdefABCDEF")); break;
        case 'B': out->push_back(from("123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz")); break;
        case 'E': out->push_back(from("qpzry9x8gf2tvdw0s3jn54khce6mua7l")); break;
        case 'V': out->push_back(from("ABCDEFGHJKLMNPRSTUVWXYZ0123456789")); break;
        case '`':
          if (i + 1 < shape.size()) out->push_back(shape[++i]);
          break;
        default: out->push_back(c);
      }
    }
  }

  // An entity shape, as it stands or spoilt: glued to a word character,
  // a character dropped or doubled, a separator swapped.
  void entity(std::string* out) {
    std::string piece;
    render(pick(kShapes), &piece);
    switch (below(8)) {
      case 0: piece.insert(0, below(2) ? "x" : "é"); break;
      case 1: piece += below(2) ? "7" : "\u0661"; break;
      case 2:
        if (piece.size() > 2 && static_cast<unsigned char>(piece.back()) < 0x80) piece.pop_back();
        break;
      case 3: {
        size_t at = below(piece.size());
        if (piece[at] == ' ' || piece[at] == '-' || piece[at] == '.') piece[at] = from(" -./_:");
        break;
      }
      default: break;
    }
    *out += piece;
  }

  // Shapes that hold no digit: e-mails, links, words of many capitals.
  void letters_only_entity(std::string* out) {
    static constexpr const char* kShapesWithoutDigits[] = {
        "l.l@llll.com", "llll@llll.org", "https://llll.com/llll", "www.llll.org", "LLLLLLLLLLLLLLLLL",
        "Lllll-LLL", "`MBBBBBBBBBBBBBBBBBBBBBBBBB", "HH:HH:HH:HH:HH:HH", "llll:HHHH", "ll@ll"};
    std::string piece;
    render(pick(kShapesWithoutDigits), &piece);
    for (char& c : piece) {
      if (c >= '0' && c <= '9') c = static_cast<char>('a' + (c - '0'));
    }
    *out += piece;
  }

  // A short run of characters that the patterns and the tokenizer treat
  // specially.
  void noise(std::string* out, bool digits) {
    static constexpr char32_t kAlphabet[] = {
        U'a', U'x', U'X', U'F', U'L', U'M', U'é', U'ж', U'日', U'ب', U'.', U'-', U':', U'/', U'@',
        U' ', U'_', U'+', U'(', U'\u0301', U'\u200D', U'\u00A0', U'😀', U'w', U'h', U't', U'p',
        U'0', U'1', U'4', U'9', U'\u0663', U'\uFF15', U'\u0969'};
    size_t n = 1 + below(24);
    for (size_t i = 0; i < n; ++i) {
      char32_t c = pick(kAlphabet);
      if (!digits && is_digit(c)) c = U'o';
      append(out, c);
    }
  }

  uint64_t state_;
};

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
