#include "country_checks.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "check_digits.h"
#include "maradune/base/ascii.h"
#include "maradune/base/luhn.h"
#include "maradune/base/utf8.h"
#include "maradune/base/white_space.h"
#include "validators.h"

namespace maradune::analyzer {

namespace {

using enum CheckOutcome;

using Digits = std::span<const std::uint8_t>;

// ------------------------------------------------------------- Tables

// Code of each initial letter of a Taiwanese national identity number.
constexpr std::array<int, 26> kTaiwanLetterCodes = {
    // A   B   C   D   E   F   G   H   I   J   K   L   M   N   O   P   Q   R   S   T   U   V   W
      10, 11, 12, 13, 14, 15, 16, 17, 34, 18, 19, 20, 21, 22, 35, 23, 24, 25, 26, 27, 28, 29, 32,
    // X   Y   Z
      30, 31, 33};

// Check characters of a Finnish personal identity code, by remainder mod 31.
constexpr std::string_view kFinnishCheckAlphabet = "0123456789ABCDEFHJKLMNPRSTUVWXY";

// Check letters of a Spanish NIF or NIE, by remainder mod 23.
constexpr std::string_view kSpanishCheckLetters = "TRWAGMYFPDXBNJZSQVHLCKE";

// Check letters of a Singaporean NRIC (prefixes S, T) or FIN (F, G), by
// remainder mod 11.
constexpr std::string_view kSingaporeNricLetters = "JZIHGFEDCBA";
constexpr std::string_view kSingaporeFinLetters = "XWUTRQPNMLK";

// Verhoeff scheme: multiplication in the dihedral group D5...
constexpr std::uint8_t kVerhoeffMultiplication[10][10] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
    {1, 2, 3, 4, 0, 6, 7, 8, 9, 5},
    {2, 3, 4, 0, 1, 7, 8, 9, 5, 6},
    {3, 4, 0, 1, 2, 8, 9, 5, 6, 7},
    {4, 0, 1, 2, 3, 9, 5, 6, 7, 8},
    {5, 9, 8, 7, 6, 0, 4, 3, 2, 1},
    {6, 5, 9, 8, 7, 1, 0, 4, 3, 2},
    {7, 6, 5, 9, 8, 2, 1, 0, 4, 3},
    {8, 7, 6, 5, 9, 3, 2, 1, 0, 4},
    {9, 8, 7, 6, 5, 4, 3, 2, 1, 0},
};

// The table above is the group's law: rotations 0-4 add mod 5, reflections
// 5-9 compose with rotations as in D5.
static_assert([] {
  for (int j = 0; j < 10; ++j) {
    for (int k = 0; k < 10; ++k) {
      const int expected = j < 5 ? (k < 5 ? (j + k) % 5 : 5 + (j + k) % 5)
                                 : (k < 5 ? 5 + (j - k + 5) % 5 : (j - k + 5) % 5);
      if (kVerhoeffMultiplication[j][k] != expected) return false;
    }
  }
  return true;
}());

// ...and the permutation applied to a digit at position i (mod 8) from the
// right: the i-th power of the scheme's one published permutation, derived
// rather than typed so that no row can be mistyped.
constexpr std::array<std::uint8_t, 10> kVerhoeffFirstPermutation = {1, 5, 7, 6, 2, 8, 3, 0, 9, 4};

constexpr std::array<std::array<std::uint8_t, 10>, 8> verhoeff_permutations() {
  std::array<std::array<std::uint8_t, 10>, 8> rows{};
  for (std::uint8_t digit = 0; digit < 10; ++digit) rows[0][digit] = digit;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    for (std::size_t digit = 0; digit < 10; ++digit) {
      rows[i][digit] = kVerhoeffFirstPermutation[rows[i - 1][digit]];
    }
  }
  return rows;
}
constexpr auto kVerhoeffPermutation = verhoeff_permutations();

// The permutation has order 8, which is why positions repeat mod 8.
static_assert([] {
  for (std::uint8_t digit = 0; digit < 10; ++digit) {
    if (kVerhoeffFirstPermutation[kVerhoeffPermutation[7][digit]] != digit) return false;
  }
  return true;
}());

// ------------------------------------------------------------ Helpers

// The decimal number that `digits` spell; callers pass at most 10 digits.
std::uint64_t decimal_value(Digits digits) {
  std::uint64_t value = 0;
  for (std::uint8_t d : digits) value = value * 10 + d;
  return value;
}

// 11 - (sum mod 11), with remainders 0 and 1 giving 0.
int mod11_check_digit(int sum) {
  const int r = sum % 11;
  return r < 2 ? 0 : 11 - r;
}

// 10 - (sum mod 10), with remainder 0 giving 0.
int mod10_check_digit(int sum) { return (10 - sum % 10) % 10; }

// Outcome of the Luhn test over exactly `count` digits of `text`.
CheckOutcome luhn_of_count(std::string_view text, std::size_t count) {
  const std::vector<std::uint8_t> d = ascii_digit_values(text);
  return outcome_of(d.size() == count && base::luhn_valid(d));
}

// The Spanish check letter of eight ASCII digits.
char spanish_check_letter(std::string_view eight_digits) {
  return kSpanishCheckLetters[decimal_value(ascii_digit_values(eight_digits)) % 23];
}

// An unsigned decimal number of ASCII digits, one leading "+" allowed;
// `text` holds at most six characters.
std::optional<std::uint32_t> parse_unsigned(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || !base::all_ascii_digits(text)) return std::nullopt;
  return static_cast<std::uint32_t>(decimal_value(ascii_digit_values(text)));
}

}  // namespace

// ------------------------------------------------- Weighted-digit checks

CheckOutcome check_cz_birth_number(std::string_view text) {
  const std::vector<std::uint8_t> d = ascii_digit_values(text);
  if (d.size() == 9) return kUndetermined;
  if (d.size() != 10) return kInvalid;
  const Digits digits(d);
  if (decimal_value(digits) % 11 == 0) return kValid;
  return outcome_of(decimal_value(digits.first(9)) % 11 == 10 && d[9] == 0);
}

CheckOutcome check_kr_rrn(std::string_view text) {
  static constexpr int kWeights[] = {2, 3, 4, 5, 6, 7, 8, 9, 2, 3, 4, 5};
  const std::vector<std::uint8_t> d = ascii_digit_values(text);
  if (d.size() != 13) return kInvalid;
  return outcome_of(d[12] == (11 - weighted_sum(d, kWeights) % 11) % 10);
}

CheckOutcome check_de_tax_id(std::string_view text) {
  const std::vector<std::uint8_t> d = ascii_digit_values(text);
  if (d.size() != 11) return kInvalid;
  // ISO 7064 MOD 11,10.
  int product = 10;
  for (std::size_t i = 0; i < 10; ++i) {
    int sum = (d[i] + product) % 10;
    if (sum == 0) sum = 10;
    product = (2 * sum) % 11;
  }
  const int check = 11 - product;
  return outcome_of(d[10] == (check == 10 ? 0 : check));
}

CheckOutcome check_ru_snils(std::string_view text) {
  static constexpr int kWeights[] = {9, 8, 7, 6, 5, 4, 3, 2, 1};
  const std::vector<std::uint8_t> d = ascii_digit_values(text);
  if (d.size() != 11) return kInvalid;
  int r = weighted_sum(d, kWeights) % 101;
  if (r == 100) r = 0;
  return outcome_of(10 * d[9] + d[10] == r);
}

CheckOutcome check_pt_nif(std::string_view text) {
  static constexpr int kWeights[] = {9, 8, 7, 6, 5, 4, 3, 2};
  const std::vector<std::uint8_t> d = ascii_digit_values(text);
  if (d.size() != 9) return kInvalid;
  return outcome_of(d[8] == mod11_check_digit(weighted_sum(d, kWeights)));
}

CheckOutcome check_be_nrn(std::string_view text) {
  // Numbers of people born from 2000 on are checked as if prefixed by "2".
  static constexpr std::uint64_t kBornFrom2000 = 2000000000;
  const std::vector<std::uint8_t> d = ascii_digit_values(text);
  if (d.size() != 11) return kInvalid;
  const std::uint64_t number = decimal_value(Digits(d).first(9));
  const std::uint64_t check = 10 * d[9] + d[10];
  return outcome_of(check == 97 - number % 97 || check == 97 - (number + kBornFrom2000) % 97);
}

CheckOutcome check_tr_tckn(std::string_view text) {
  const std::vector<std::uint8_t> d = ascii_digit_values(text);
  if (d.size() != 11 || d[0] == 0) return kInvalid;
  const int odd = d[0] + d[2] + d[4] + d[6] + d[8];
  const int even = d[1] + d[3] + d[5] + d[7];
  const int tenth = ((7 * odd - even) % 10 + 10) % 10;
  int first_ten = 0;
  for (std::size_t i = 0; i < 10; ++i) first_ten += d[i];
  return outcome_of(d[9] == tenth && d[10] == first_ten % 10);
}

CheckOutcome check_nl_bsn(std::string_view text) {
  static constexpr int kWeights[] = {9, 8, 7, 6, 5, 4, 3, 2};
  const std::vector<std::uint8_t> d = ascii_digit_values(text);
  if (d.size() != 9) return kInvalid;
  return outcome_of((weighted_sum(d, kWeights) - d[8]) % 11 == 0);
}

CheckOutcome check_br_cnpj(std::string_view text) {
  static constexpr int kFirstWeights[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
  static constexpr int kSecondWeights[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
  const std::vector<std::uint8_t> d = ascii_digit_values(text);
  if (d.size() != 14 || all_equal(d)) return kInvalid;
  // d[12] is the first check digit, weighed in the second sum once it matches.
  return outcome_of(d[12] == mod11_check_digit(weighted_sum(d, kFirstWeights)) &&
                    d[13] == mod11_check_digit(weighted_sum(d, kSecondWeights)));
}

CheckOutcome check_br_cpf(std::string_view text) {
  static constexpr int kFirstWeights[] = {10, 9, 8, 7, 6, 5, 4, 3, 2};
  static constexpr int kSecondWeights[] = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
  const std::vector<std::uint8_t> d = ascii_digit_values(text);
  if (d.size() != 11 || all_equal(d)) return kInvalid;
  const auto check_digit = [](int sum) { return (10 * sum) % 11 % 10; };
  // d[9] is the first check digit, weighed in the second sum once it matches.
  return outcome_of(d[9] == check_digit(weighted_sum(d, kFirstWeights)) &&
                    d[10] == check_digit(weighted_sum(d, kSecondWeights)));
}

CheckOutcome check_au_medicare(std::string_view text) {
  static constexpr int kWeights[] = {1, 3, 7, 9, 1, 3, 7, 9};
  const std::vector<std::uint8_t> d = ascii_digit_values(text);
  if (d.size() != 10 || d[0] < 2 || d[0] > 6) return kInvalid;
  return outcome_of(d[8] == weighted_sum(d, kWeights) % 10);
}

CheckOutcome check_au_acn(std::string_view text) {
  static constexpr int kWeights[] = {8, 7, 6, 5, 4, 3, 2, 1};
  const std::vector<std::uint8_t> d = ascii_digit_values(text);
  if (d.size() != 9) return kInvalid;
  return outcome_of(d[8] == mod10_check_digit(weighted_sum(d, kWeights)));
}

CheckOutcome check_au_tfn(std::string_view text) {
  static constexpr int kWeights[] = {1, 4, 3, 7, 5, 8, 6, 9, 10};
  const std::vector<std::uint8_t> d = ascii_digit_values(text);
  return outcome_of(d.size() == 9 && weighted_sum(d, kWeights) % 11 == 0);
}

CheckOutcome check_au_abn(std::string_view text) {
  static constexpr int kWeights[] = {10, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19};
  std::vector<std::uint8_t> d = ascii_digit_values(text);
  if (d.size() != 11) return kInvalid;
  // The first digit is lowered by one in an unsigned byte, so 0 becomes 255.
  d[0] = static_cast<std::uint8_t>(d[0] - 1);
  return outcome_of(weighted_sum(d, kWeights) % 89 == 0);
}

CheckOutcome check_pl_pesel(std::string_view text) {
  static constexpr int kWeights[] = {1, 3, 7, 9, 1, 3, 7, 9, 1, 3};
  const std::vector<std::uint8_t> d = ascii_digit_values(text);
  if (d.size() != 11) return kInvalid;
  return outcome_of(d[10] == mod10_check_digit(weighted_sum(d, kWeights)));
}

// ------------------------------------------------------- Luhn checks

CheckOutcome check_za_id(std::string_view text) { return luhn_of_count(text, 13); }

CheckOutcome check_ca_sin(std::string_view text) { return luhn_of_count(text, 9); }

CheckOutcome check_se_personnummer(std::string_view text) {
  const std::vector<std::uint8_t> d = ascii_digit_values(text);
  // The twelve-digit form carries the century in front; it is not checked.
  if (d.size() == 12) return outcome_of(base::luhn_valid(Digits(d).subspan(2)));
  return outcome_of(d.size() == 10 && base::luhn_valid(d));
}

CheckOutcome check_it_vat(std::string_view text) { return luhn_of_count(text, 11); }

// ----------------------------------------------- Alphanumeric checks

CheckOutcome check_tw_national_id(std::string_view text) {
  static constexpr int kWeights[] = {8, 7, 6, 5, 4, 3, 2, 1, 1};
  const std::string form = upper_alnum(text);
  if (form.size() != 10 || is_ascii_digit(form[0]) || !base::all_ascii_digits(form.substr(1))) {
    return kInvalid;
  }
  const int code = kTaiwanLetterCodes[form[0] - 'A'];
  const int sum = code / 10 + 9 * (code % 10) + weighted_sum(ascii_digit_values(form), kWeights);
  return outcome_of(sum % 10 == 0);
}

CheckOutcome check_cn_ric(std::string_view text) {
  // ISO 7064 MOD 11-2.
  static constexpr int kWeights[] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
  const std::string form = upper_alnum(text);
  if (form.size() != 18 || !base::all_ascii_digits(form.substr(0, 17))) return kInvalid;
  const int check = (12 - weighted_sum(ascii_digit_values(form), kWeights) % 11) % 11;
  const char expected = check == 10 ? 'X' : static_cast<char>('0' + check);
  return outcome_of(form[17] == expected);
}

CheckOutcome check_fi_hetu(std::string_view text) {
  const std::string_view code = base::trim_white_space(text);
  // Every position takes an ASCII character, so eleven characters that can
  // pass are eleven ASCII bytes.
  if (code.size() != 11 || !base::is_ascii(code)) {
    return kInvalid;
  }
  const char century = ascii_upper(code[6]);
  if (century != '+' && century != '-' && century != 'A') return kInvalid;
  const std::optional<std::uint32_t> date = parse_unsigned(code.substr(0, 6));
  const std::optional<std::uint32_t> serial = parse_unsigned(code.substr(7, 3));
  if (!date || !serial) return kInvalid;
  const std::uint64_t index = (1000 * std::uint64_t{*date} + *serial) % 31;
  return outcome_of(ascii_upper(code[10]) == kFinnishCheckAlphabet[index]);
}

// ---------------------------------------------------------- Verhoeff

CheckOutcome check_in_aadhaar(std::string_view text) {
  const std::vector<std::uint8_t> d = ascii_digit_values(text);
  if (d.size() != 12 || d[0] < 2) return kInvalid;
  std::uint8_t c = 0;
  for (std::size_t i = 0; i < d.size(); ++i) {
    c = kVerhoeffMultiplication[c][kVerhoeffPermutation[i % 8][d[d.size() - 1 - i]]];
  }
  return outcome_of(c == 0);
}

// ------------------------------------------------ Check-letter tables

CheckOutcome check_sg_nric(std::string_view text) {
  static constexpr int kWeights[] = {2, 7, 6, 5, 4, 3, 2};
  const std::string form = upper_alnum(text);
  if (form.size() != 9) return kInvalid;
  const std::vector<std::uint8_t> d = ascii_digit_values(std::string_view(form).substr(1, 7));
  if (d.size() != 7) return kInvalid;
  const char prefix = form[0];
  const int sum = weighted_sum(d, kWeights) + (prefix == 'T' || prefix == 'G' ? 4 : 0);
  std::string_view letters;
  if (prefix == 'S' || prefix == 'T') {
    letters = kSingaporeNricLetters;
  } else if (prefix == 'F' || prefix == 'G') {
    letters = kSingaporeFinLetters;
  } else {
    return kInvalid;
  }
  return outcome_of(form[8] == letters[sum % 11]);
}

CheckOutcome check_es_nie(std::string_view text) {
  const std::string form = upper_alnum(text);
  const std::size_t prefix = std::string_view("XYZ").find(form.empty() ? ' ' : form[0]);
  if (form.size() != 9 || prefix == std::string_view::npos) return kInvalid;
  const std::string number = std::to_string(prefix) + form.substr(1, 7);
  if (!base::all_ascii_digits(number)) return kUndetermined;
  return outcome_of(form[8] == spanish_check_letter(number));
}

CheckOutcome check_es_nif(std::string_view text) {
  const std::string form = ascii_alnum(text);  // case kept
  if (form.size() != 9) return kInvalid;
  const std::string_view number = std::string_view(form).substr(0, 8);
  if (!base::all_ascii_digits(number)) return kUndetermined;
  return outcome_of(ascii_upper(form[8]) == spanish_check_letter(number));
}

}  // namespace maradune::analyzer
