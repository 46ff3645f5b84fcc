#include "maradune/analyzer/validators.h"

#include <openssl/bn.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "check_text.h"

namespace maradune::analyzer {

namespace {

using enum CheckOutcome;

// ---------------------------------------------------------------- VIN

// Transliteration value of each letter; I, O and Q have none (-1).
constexpr std::array<int, 26> kVinLetterValues = {
    // A  B  C  D  E  F  G  H   I  J  K  L  M  N   O  P   Q  R  S  T  U  V  W  X  Y  Z
       1, 2, 3, 4, 5, 6, 7, 8, -1, 1, 2, 3, 4, 5, -1, 7, -1, 9, 2, 3, 4, 5, 6, 7, 8, 9};

// Weight of each of the 17 positions; the check digit (position 9) weighs 0.
constexpr std::array<int, 17> kVinWeights = {8, 7, 6, 5, 4, 3, 2, 10, 0, 9, 8, 7, 6, 5, 4, 3, 2};

// ------------------------------------------------------------- Base58

constexpr std::string_view kBase58Alphabet =
    "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";

// Digit value of every byte; -1 where the byte is not in the alphabet.
constexpr std::array<int, 256> kBase58Values = [] {
  std::array<int, 256> values{};
  values.fill(-1);
  for (std::size_t i = 0; i < kBase58Alphabet.size(); ++i) {
    values[static_cast<unsigned char>(kBase58Alphabet[i])] = static_cast<int>(i);
  }
  return values;
}();

struct BignumFree {
  void operator()(BIGNUM* n) const { BN_free(n); }
};
struct BignumCtxFree {
  void operator()(BN_CTX* c) const { BN_CTX_free(c); }
};
using Bignum = std::unique_ptr<BIGNUM, BignumFree>;
using BignumCtx = std::unique_ptr<BN_CTX, BignumCtxFree>;

// out = a * b, where a < b. OpenSSL multiplies in subquadratic time only
// operands within one word of each other's length, so a much shorter `a` is
// lifted to b's length by adding 2^k (the excess b * 2^k is subtracted
// afterwards), unless the direct product of the two lengths is cheaper.
bool multiply(BIGNUM* out, const BIGNUM* a, const BIGNUM* b, BN_CTX* ctx) {
  const double short_words = BN_num_bytes(a) / 8.0;
  const double long_words = BN_num_bytes(b) / 8.0;
  if (short_words + 1 >= long_words ||
      short_words * long_words <= 4 * std::pow(long_words, 1.585)) {
    return BN_mul(out, a, b, ctx);
  }
  const int k = BN_num_bits(b) - 1;
  Bignum lifted(BN_new());
  Bignum excess(BN_new());
  return lifted && excess && BN_copy(lifted.get(), a) && BN_set_bit(lifted.get(), k) &&
         BN_mul(out, lifted.get(), b, ctx) && BN_lshift(excess.get(), b, k) &&
         BN_sub(out, out, excess.get());
}

// The number that a run of base-58 digit values spells. Short runs are
// accumulated word by word; longer ones are split in halves, so that a long
// text costs a few large multiplications instead of one pass per digit over
// an ever longer number.
class Base58Number {
 public:
  // False if OpenSSL fails (out of memory).
  bool init() {
    ctx_.reset(BN_CTX_new());
    return ctx_ != nullptr;
  }

  // Writes the number that `digits` spell, most significant first, to `out`.
  bool compute(std::span<const std::uint8_t> digits, BIGNUM* out) {
    if (digits.size() <= kLeafDigits) return accumulate(digits, out);
    // The high part has no more digits than the low one, so it is below the
    // power that scales it.
    const std::size_t low_len = (digits.size() + 1) / 2;
    Bignum high(BN_new());
    Bignum low(BN_new());
    const BIGNUM* scale = power(low_len);
    return high && low && scale && compute(digits.first(digits.size() - low_len), high.get()) &&
           compute(digits.last(low_len), low.get()) &&
           multiply(out, high.get(), scale, ctx_.get()) && BN_add(out, out, low.get());
  }

 private:
  static constexpr std::size_t kLeafDigits = 64;
  // 58^5 < 2^32 fits any BN_ULONG.
  static constexpr std::size_t kDigitsPerWord = 5;

  static bool accumulate(std::span<const std::uint8_t> digits, BIGNUM* out) {
    BN_zero(out);
    for (std::size_t i = 0; i < digits.size(); i += kDigitsPerWord) {
      const std::size_t end = std::min(digits.size(), i + kDigitsPerWord);
      BN_ULONG scale = 1;
      BN_ULONG chunk = 0;
      for (std::size_t k = i; k < end; ++k) {
        scale *= 58;
        chunk = chunk * 58 + digits[k];
      }
      if (!BN_mul_word(out, scale) || !BN_add_word(out, chunk)) return false;
    }
    return true;
  }

  // 58^exponent; each level of halving needs at most two exponents, and
  // each is cached.
  const BIGNUM* power(std::size_t exponent) {
    Bignum& cached = powers_[exponent];
    if (cached) return cached.get();
    Bignum result(BN_new());
    if (!result) return nullptr;
    if (exponent == 0) {
      if (!BN_one(result.get())) return nullptr;
    } else {
      const BIGNUM* half = power(exponent / 2);
      if (!half || !BN_mul(result.get(), half, half, ctx_.get()) ||
          (exponent % 2 == 1 && !BN_mul_word(result.get(), 58))) {
        return nullptr;
      }
    }
    cached = std::move(result);
    return cached.get();
  }

  BignumCtx ctx_;
  std::map<std::size_t, Bignum> powers_;
};

// The Base58 decoding of `text`: the big-endian bytes of the number its
// digits spell, after one zero byte per leading "1". Nothing when a byte is
// not in the alphabet (or memory runs out).
std::optional<std::vector<std::uint8_t>> base58_decode(std::string_view text) {
  std::vector<std::uint8_t> digits;
  digits.reserve(text.size());
  for (char c : text) {
    const int value = kBase58Values[static_cast<unsigned char>(c)];
    if (value < 0) return std::nullopt;
    digits.push_back(static_cast<std::uint8_t>(value));
  }
  const std::size_t zeros =
      std::find_if(digits.begin(), digits.end(), [](std::uint8_t d) { return d != 0; }) -
      digits.begin();

  Base58Number converter;
  Bignum number(BN_new());
  if (!number || !converter.init() ||
      !converter.compute(std::span(digits).subspan(zeros), number.get())) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes(zeros + BN_num_bytes(number.get()), 0);
  BN_bn2bin(number.get(), bytes.data() + zeros);
  return bytes;
}

bool sha256(std::span<const std::uint8_t> data, unsigned char (&digest)[32]) {
  unsigned int size = 0;
  return EVP_Digest(data.data(), data.size(), digest, &size, EVP_sha256(), nullptr) == 1 &&
         size == 32;
}

bool is_hex_digit(char c) {
  return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool starts_with_ignoring_ascii_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (ascii_upper(text[i]) != ascii_upper(prefix[i])) return false;
  }
  return true;
}

}  // namespace

std::vector<std::uint8_t> ascii_digit_values(std::string_view text) {
  std::vector<std::uint8_t> values;
  values.reserve(text.size());  // one allocation: most of a checked span is digits
  for (char c : text) {
    if (is_ascii_digit(c)) values.push_back(static_cast<std::uint8_t>(c - '0'));
  }
  return values;
}

bool luhn_valid(std::string_view text) { return luhn_digits_valid(ascii_digit_values(text)); }

CheckOutcome check_credit_card(std::string_view text) {
  const std::vector<std::uint8_t> d = ascii_digit_values(text);
  return outcome_of(d.size() >= 12 && d.size() <= 19 && luhn_digits_valid(d));
}

CheckOutcome check_imei(std::string_view text) {
  const std::vector<std::uint8_t> d = ascii_digit_values(text);
  return outcome_of(d.size() == 15 && luhn_digits_valid(d));
}

CheckOutcome check_uk_nhs(std::string_view text) {
  static constexpr int kWeights[] = {10, 9, 8, 7, 6, 5, 4, 3, 2};
  const std::vector<std::uint8_t> d = ascii_digit_values(text);
  if (d.size() != 10) return kInvalid;
  const int r = weighted_sum(d, kWeights) % 11;
  if (r == 1) return kInvalid;
  const int expected = r == 0 ? 0 : 11 - r;
  return outcome_of(d[9] == expected);
}

CheckOutcome check_iban(std::string_view text) {
  const std::string form = upper_alnum(text);
  if (form.size() < 15 || form.size() > 34) return kInvalid;
  const std::string rearranged = form.substr(4) + form.substr(0, 4);
  unsigned remainder = 0;
  for (char c : rearranged) {
    remainder = is_ascii_digit(c) ? (10 * remainder + (c - '0')) % 97
                                  : (100 * remainder + (c - 'A' + 10)) % 97;
  }
  return outcome_of(remainder == 1);
}

CheckOutcome check_vin(std::string_view text) {
  const std::string form = upper_alnum(text);
  if (form.size() != kVinWeights.size()) return kInvalid;
  int total = 0;
  for (std::size_t i = 0; i < form.size(); ++i) {
    const char c = form[i];
    const int value = is_ascii_digit(c) ? c - '0' : kVinLetterValues[c - 'A'];
    if (value < 0) return kInvalid;
    total += value * kVinWeights[i];
  }
  const int r = total % 11;
  const char expected = r == 10 ? 'X' : static_cast<char>('0' + r);
  if (form[8] == expected) return kValid;
  return form[0] >= '1' && form[0] <= '5' ? kInvalid : kUndetermined;
}

CheckOutcome check_us_ssn(std::string_view text) {
  const std::vector<std::uint8_t> d = ascii_digit_values(text);
  if (d.size() != 9) return kInvalid;
  const std::span<const std::uint8_t> digits(d);
  const auto area = digits.first(3);
  const auto group = digits.subspan(3, 2);
  const auto serial = digits.subspan(5, 4);
  const auto is_zero = [](std::uint8_t v) { return v == 0; };
  const bool area_000 = std::all_of(area.begin(), area.end(), is_zero);
  const bool area_666 = area[0] == 6 && area[1] == 6 && area[2] == 6;
  if (area_000 || area_666 || area[0] == 9 || std::all_of(group.begin(), group.end(), is_zero) ||
      std::all_of(serial.begin(), serial.end(), is_zero)) {
    return kInvalid;
  }
  return kUndetermined;
}

CheckOutcome check_crypto_address(std::string_view text) {
  if (text.empty()) return kInvalid;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    const std::string_view hex = text.substr(2);
    return text.size() == 42 && std::all_of(hex.begin(), hex.end(), is_hex_digit) ? kUndetermined
                                                                                   : kInvalid;
  }
  if (starts_with_ignoring_ascii_case(text, "bc1") ||
      starts_with_ignoring_ascii_case(text, "ltc1")) {
    return kUndetermined;
  }
  const std::optional<std::vector<std::uint8_t>> decoded = base58_decode(text);
  if (!decoded || decoded->size() <= 4) return kInvalid;
  const std::span<const std::uint8_t> bytes(*decoded);
  const auto payload = bytes.first(bytes.size() - 4);
  const auto checksum = bytes.last(4);
  unsigned char first[32];
  unsigned char second[32];
  if (!sha256(payload, first) || !sha256(first, second)) return kInvalid;
  return outcome_of(std::equal(checksum.begin(), checksum.end(), second));
}

}  // namespace maradune::analyzer
