#include "validators.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace maradune::analyzer {
namespace {

using enum CheckOutcome;

// The valid vectors are published examples (payment-card test numbers, the
// standard IBAN examples, the NHS and IMEI examples of their schemes, the
// first Bitcoin addresses, the classic VIN check-digit example) or were
// confirmed by an independent implementation (python-stdnum's Base58 decoder
// with hashlib's SHA-256); the rest follow from the rules.

struct Case {
  std::string text;
  CheckOutcome expected;
};

void expect_outcomes(Validator check, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(check(c.text), c.expected) << "text: \"" << c.text << "\"";
  }
}

const std::string kOneMegabyte = std::string(1 << 20, '7');

TEST(AsciiDigitValuesTest, KeepsOnlyAsciiDigitsInOrder) {
  EXPECT_EQ(ascii_digit_values("a1-2 3\xD9\xA4z9"), (std::vector<std::uint8_t>{1, 2, 3, 9}));
  EXPECT_TRUE(ascii_digit_values("").empty());
  EXPECT_TRUE(ascii_digit_values("\xEF\xBC\x94\xD9\xA4\xff").empty());  // fullwidth 4, Arabic 4
}

TEST(LuhnValidTest, Cases) {
  EXPECT_FALSE(luhn_valid(""));
  EXPECT_FALSE(luhn_valid("no digits"));
  EXPECT_FALSE(luhn_valid("0"));
  EXPECT_FALSE(luhn_valid("x0y"));
  EXPECT_TRUE(luhn_valid("00"));
  EXPECT_TRUE(luhn_valid("18"));   // 2*1 + 8 = 10
  EXPECT_FALSE(luhn_valid("81"));  // 16-9 + 1 = 8
  EXPECT_TRUE(luhn_valid("79927398713"));
  EXPECT_TRUE(luhn_valid("7992-7398-713"));
  EXPECT_FALSE(luhn_valid("79927398710"));
  // 1 MB of '0' sums to 0.
  EXPECT_TRUE(luhn_valid(std::string(1 << 20, '0')));
}

TEST(CheckCreditCardTest, Cases) {
  expect_outcomes(check_credit_card,
                  {
                      {"4111111111111111", kValid},
                      {"4111 1111 1111 1111", kValid},
                      {"4111-1111-1111-1111", kValid},
                      {"378282246310005", kValid},  // 15 digits
                      {"4111111111111112", kInvalid},
                      // Non-ASCII digits are skipped, never converted.
                      {"4111 1111 1111 1111 \xD9\xA4", kValid},
                      {"4111 1111 1111 111\xEF\xBC\x91", kInvalid},  // fullwidth 1: 15 digits
                      // Length limits, each with a right Luhn sum.
                      {"00000000000", kInvalid},           // 11
                      {"000000000000", kValid},            // 12
                      {"0000000000000000000", kValid},     // 19
                      {"00000000000000000000", kInvalid},  // 20
                      {"", kInvalid},
                      {kOneMegabyte, kInvalid},
                  });
}

TEST(CheckImeiTest, Cases) {
  expect_outcomes(check_imei, {
                                  {"490154203237518", kValid},
                                  {"49-015420-323751-8", kValid},
                                  {"490154203237519", kInvalid},
                                  {"00000000000000", kInvalid},    // 14, Luhn right
                                  {"000000000000000", kValid},     // 15
                                  {"0000000000000000", kInvalid},  // 16, Luhn right
                                  {"", kInvalid},
                                  {kOneMegabyte, kInvalid},
                              });
}

TEST(CheckUkNhsTest, Cases) {
  expect_outcomes(check_uk_nhs,
                  {
                      // 10*9+9*4+8*3+7*4+6*7+5*6+4*5+3*9+2*1 = 299, 299 mod 11 = 2, check 9.
                      {"943 476 5919", kValid},
                      {"9434765919", kValid},
                      {"9434765918", kInvalid},
                      // 10*1 = 10: remainder 10, check 1.
                      {"1000000001", kValid},
                      // Remainder 0 requires check digit 0 (not 11).
                      {"0000000000", kValid},
                      {"0000000001", kInvalid},
                      // 2*6 = 12: remainder 1, no check digit fits.
                      {"0000000060", kInvalid},
                      {"0000000061", kInvalid},
                      {"0000000069", kInvalid},
                      {"943476591", kInvalid},
                      {"94347659190", kInvalid},
                      {kOneMegabyte, kInvalid},
                  });
}

TEST(CheckIbanTest, Cases) {
  expect_outcomes(check_iban,
                  {
                      {"GB82 WEST 1234 5698 7654 32", kValid},
                      {"GB82WEST12345698765432", kValid},
                      {"gb82 west 1234 5698 7654 32", kValid},
                      {"DE89 3704 0044 0532 0130 00", kValid},
                      {"DE89-3704-0044-0532-0130-00", kValid},
                      {"GB82 WEST 1234 5698 7654 33", kInvalid},
                      {"GB82 WEST 1234 5698 7654 42", kInvalid},
                      {"GB28 WEST 1234 5698 7654 32", kInvalid},
                      // Non-ASCII letters and digits are skipped.
                      {"GB82 WEST \xC3\x89 1234 5698 7654 32\xD9\xA4", kValid},
                      // No country list: "0001" moved to the end spells 1, so any
                      // length from 15 to 34 passes and 14 or 35 fails.
                      {"0001" + std::string(10, '0'), kInvalid},
                      {"0001" + std::string(11, '0'), kValid},
                      {"0001" + std::string(30, '0'), kValid},
                      {"0001" + std::string(31, '0'), kInvalid},
                      {"", kInvalid},
                      {kOneMegabyte, kInvalid},
                  });
}

TEST(CheckVinTest, Cases) {
  expect_outcomes(check_vin,
                  {
                      {"1M8GDM9AXKP042788", kValid},  // check character X
                      {"1m8gdm9axkp042788", kValid},
                      {"1M8-GDM9AX-KP042788", kValid},
                      {"11111111111111111", kValid},
                      {"JH4KA7561PC008269", kValid},
                      {"5YJSA1DN0DFP14705", kValid},  // check digit set by the rule
                      // Wrong check character: Invalid for first character 1-5 ...
                      {"1M8GDM9A1KP042788", kInvalid},
                      {"5YJSA1DN5DFP14705", kInvalid},
                      // ... Undetermined otherwise (expected check here is 8).
                      {"WP0ZZZ99ZTS392124", kUndetermined},
                      {"JH4KA7562PC008269", kUndetermined},
                      {"0M8GDM9A1KP042788", kUndetermined},
                      // I, O and Q are Invalid whatever the first character.
                      {"WP0ZZZ99ZTS39212I", kInvalid},
                      {"WP0ZZZ99ZTO392124", kInvalid},
                      {"QP0ZZZ99ZTS392124", kInvalid},
                      {"1M8GDM9AXKP04278", kInvalid},    // 16
                      {"1M8GDM9AXKP0427888", kInvalid},  // 18
                      {"", kInvalid},
                      {kOneMegabyte, kInvalid},
                  });
}

TEST(CheckUsSsnTest, NeverValid) {
  expect_outcomes(check_us_ssn,
                  {
                      {"078-05-1120", kUndetermined},
                      {"078051120", kUndetermined},
                      {"078 05 1120", kUndetermined},
                      {"078.05.1120", kUndetermined},
                      {"899-99-9999", kUndetermined},
                      {"665-01-0001", kUndetermined},
                      {"000-12-3456", kInvalid},
                      {"666-12-3456", kInvalid},
                      {"900-12-3456", kInvalid},
                      {"999-12-3456", kInvalid},
                      {"123-00-4567", kInvalid},
                      {"123-45-0000", kInvalid},
                      {"123-45-678", kInvalid},
                      {"123-45-67890", kInvalid},
                      {"123-45-678\xD9\xA4", kInvalid},  // Arabic-Indic 4 skipped: 8 digits
                      {"", kInvalid},
                      {kOneMegabyte, kInvalid},
                  });
}

// Base58Check strings of a version byte 0 and 24 and 29 random bytes
// (checked with python-stdnum's decoder): the longest the crypto-address
// pattern can match, and one character more.
const std::string kLongestAddress = "12mrKbkZvVgS42yLTB5nDCEh8p8JNSv8pjfr9sEu";
const std::string kTooLongAddress = "14Xpf3T6LbZXapiLJebLpygFfk8EiRnjzL9nR7NxC";

TEST(CheckCryptoAddressTest, Base58Check) {
  std::string altered_longest = kLongestAddress;
  altered_longest[30] = '2';
  expect_outcomes(check_crypto_address,
                  {
                      {"1A1zP1eP5QGefi2DMPTfTL5SLmv7DivfNa", kValid},
                      {"3J98t1WpEZ73CNmQviecrnyiWrnqRhWNLy", kValid},
                      {"1BvBMSEYstWetqTFn5Au4m4GFg7xJaNVN2", kValid},
                      // Decoding is case-sensitive.
                      {"1a1zP1eP5QGefi2DMPTfTL5SLmv7DivfNa", kInvalid},
                      {"1A1zP1eP5QGefi2DMPTfTL5SLmv7DivfNb", kInvalid},
                      // Bytes outside the alphabet.
                      {"1A1zP1eP5QGefi2DMPTfTL5SLmv7Divf0a", kInvalid},
                      {"1A1zP1eP5QGefi2DMPTfTL5SLmv7DivfOa", kInvalid},
                      {"1A1zP1eP5QGefi2DMPTfTL5SLmv7DivfIa", kInvalid},
                      {"1A1zP1eP5QGefi2DMPTfTL5SLmv7Divfla", kInvalid},
                      {" 1A1zP1eP5QGefi2DMPTfTL5SLmv7DivfNa", kInvalid},
                      {"1A1zP1eP5QGefi2DMPTfTL5SLmv7DivfNa\xD9\xA4", kInvalid},
                      // Payload [0x00] with its checksum; the empty payload with its
                      // checksum decodes to only four bytes.
                      {"1Wh4bh", kValid},
                      {"3QJmnh", kInvalid},
                      {"11146EAsf", kValid},  // three leading zero bytes kept
                      {"1146EAsf", kInvalid},
                      // One to four "1" decode to at most four zero bytes.
                      {"1", kInvalid},
                      {"1111", kInvalid},
                      {"11111", kInvalid},
                      {kLongestAddress, kValid},
                      {altered_longest, kInvalid},
                      // Beyond the longest match of the pattern: not decoded.
                      {kTooLongAddress, kInvalid},
                      {"", kInvalid},
                  });
}

TEST(CheckCryptoAddressTest, Prefixes) {
  const std::string hex40 = "52908400098527886E0F7030069857D2E4169EE7";
  expect_outcomes(check_crypto_address,
                  {
                      {"0x" + hex40, kUndetermined},
                      {"0X" + hex40, kUndetermined},
                      {"0x" + std::string(40, 'f'), kUndetermined},
                      {"0x" + hex40.substr(1), kInvalid},
                      {"0x" + hex40 + "0", kInvalid},
                      {"0x" + hex40.substr(1) + "g", kInvalid},
                      {"0x", kInvalid},
                      {"bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdq", kUndetermined},
                      {"BC1QAR0SRRR7XFKVY5L643LYDNW9RE59GTZZWF5MDQ", kUndetermined},
                      {"bC1", kUndetermined},
                      {"ltc1anything at all", kUndetermined},
                      {"LtC1", kUndetermined},
                      {"bc", kInvalid},
                  });
}

TEST(CheckCryptoAddressTest, LongInputsFinish) {
  // Longer than any address: decided before any arithmetic.
  EXPECT_EQ(check_crypto_address(kOneMegabyte + "0"), kInvalid);
  EXPECT_EQ(check_crypto_address(std::string(1 << 20, 'z')), kInvalid);
  EXPECT_EQ(check_crypto_address(std::string(1 << 20, '1')), kInvalid);
  std::string mixed;
  for (std::size_t i = 0; mixed.size() < (1 << 20); ++i) mixed += i % 7 == 0 ? "1111" : "zQ9";
  EXPECT_EQ(check_crypto_address(mixed), kInvalid);
}

TEST(GenericChecksTest, TotalOnHostileBytes) {
  const Validator checks[] = {check_credit_card, check_crypto_address, check_iban, check_imei,
                              check_vin,         check_us_ssn,         check_uk_nhs};
  const std::string inputs[] = {
      "", "\xff\xfe\xc3", "\xE0\x80", std::string(1 << 20, '\xff'), std::string(1 << 20, 'A'),
      std::string(1 << 20, ' '),
  };
  for (Validator check : checks) {
    for (const std::string& input : inputs) EXPECT_EQ(check(input), kInvalid);
  }
}

}  // namespace
}  // namespace maradune::analyzer
