/*
 * Tests whether a matched text can be a given identifier. Each check reduces the text to its ASCII
 * digits or its upper-cased alphanumerics, tests the length, then applies that identifier's
 * checksum or range rules. outcome_of turns the test's result into an outcome. Where no checksum
 * is tested, passing the form rules gives kUndetermined.
 */
#include "validators.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>

#include "base58.h"
#include "check_digits.h"
#include "maradune/base/luhn.h"
#include "maradune/base/sha2.h"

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

bool is_hex_digit(char c) {
  return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Folds both sides with ascii_upper, so only ASCII letters compare without regard to case.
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

bool luhn_valid(std::string_view text) { return base::luhn_valid(ascii_digit_values(text)); }

// Separators are skipped: "4111 1111 1111 1111" yields 16 digits, which then pass Luhn.
CheckOutcome check_credit_card(std::string_view text) {
  const std::vector<std::uint8_t> d = ascii_digit_values(text);
  return outcome_of(d.size() >= 12 && d.size() <= 19 && base::luhn_valid(d));
}

CheckOutcome check_imei(std::string_view text) {
  const std::vector<std::uint8_t> d = ascii_digit_values(text);
  return outcome_of(d.size() == 15 && base::luhn_valid(d));
}

CheckOutcome check_uk_nhs(std::string_view text) {
  static constexpr int kWeights[] = {10, 9, 8, 7, 6, 5, 4, 3, 2};
  const std::vector<std::uint8_t> d = ascii_digit_values(text);
  if (d.size() != 10) return kInvalid;
  const int r = weighted_sum(d, kWeights) % 11;
  // A remainder of 1 would need a check value of 10, which no digit can hold. Example: 943 476
  // 5919 weighs to 299, and 299 % 11 = 2, so the last digit must be 9.
  if (r == 1) return kInvalid;
  const int expected = r == 0 ? 0 : 11 - r;
  return outcome_of(d[9] == expected);
}

CheckOutcome check_iban(std::string_view text) {
  const std::string form = upper_alnum(text);
  if (form.size() < 15 || form.size() > 34) return kInvalid;
  // Moves the first four characters to the end. A digit then shifts the remainder one decimal
  // place and a letter two (A = 10 to Z = 35), so the remainder stays below 97 without holding the
  // whole number.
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
    // I, O and Q carry -1 in the table, so any of them makes the text kInvalid.
    if (value < 0) return kInvalid;
    total += value * kVinWeights[i];
  }
  const int r = total % 11;
  // A remainder of 10 is written as X. The check character is compared at index 8.
  const char expected = r == 10 ? 'X' : static_cast<char>('0' + r);
  if (form[8] == expected) return kValid;
  // A mismatch counts as kInvalid only when the first character is 1 to 5; any other first
  // character leaves it kUndetermined.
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
  // No checksum is tested, so only these blocks are rejected: area 000, 666 or 9xx, group 00,
  // serial 0000. Example: 900-12-3456 is kInvalid by its area.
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
  // The 0x form needs exactly 40 hex digits after the prefix, 42 bytes in all. It has no checksum
  // test, so the best it gets is kUndetermined.
  if (text.starts_with("0x") || text.starts_with("0X")) {
    const std::string_view hex = text.substr(2);
    return text.size() == 42 && std::all_of(hex.begin(), hex.end(), is_hex_digit) ? kUndetermined
                                                                                   : kInvalid;
  }
  // The bc1 and ltc1 forms are kUndetermined without any further check.
  if (starts_with_ignoring_ascii_case(text, "bc1") ||
      starts_with_ignoring_ascii_case(text, "ltc1")) {
    return kUndetermined;
  }
  const std::optional<std::string> decoded = base58_decode(text);
  // The decoded bytes must hold a payload and a four-byte checksum. That checksum must equal the
  // first four bytes of SHA-256 applied twice to the payload.
  if (!decoded || decoded->size() <= 4) return kInvalid;
  const std::string_view bytes(*decoded);
  const std::string_view checksum = bytes.substr(bytes.size() - 4);
  const std::optional<std::string> first = base::sha256(bytes.substr(0, bytes.size() - 4));
  const std::optional<std::string> second = first ? base::sha256(*first) : std::nullopt;
  return outcome_of(second && second->starts_with(checksum));
}

}  // namespace maradune::analyzer
