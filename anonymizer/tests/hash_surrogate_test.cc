/*
 * Tests three deterministic operators and one generator. "hash" returns a lowercase hex digest and
 * uses SHA-512 only for the exact string "sha512". Its check refuses other strings but lets
 * non-string values through. SplitMix64 must give fixed outputs for a fixed seed. "surrogate" maps
 * a span and an entity type to a repeatable fake value. The tests check that phone, SSN and card
 * share their leading digits, that the email is built from the person's name, and that unknown or
 * lower-case types become "<TYPE>".
 */
#include <gtest/gtest.h>

#include <string>

#include "operator_test_util.h"
#include "split_mix64.h"
#include "surrogate_operator.h"

namespace maradune::anonymizer {
namespace {

constexpr char kSha256Empty[] = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
constexpr char kSha256Abc[] = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
constexpr char kSha512Abc[] =
    "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
    "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f";

// Builds a one-entry parameter map, used here for hash_type or entity_type.
ParamMap with(std::string key, ParamValue value) { return {{std::move(key), std::move(value)}}; }

TEST(HashOperatorTest, Digests) {
  EXPECT_EQ(apply_text("hash", "", {}), kSha256Empty);
  EXPECT_EQ(apply_text("hash", "abc", {}), kSha256Abc);
  EXPECT_EQ(apply_text("hash", "abc", with("hash_type", ParamValue::string("sha256"))), kSha256Abc);
  EXPECT_EQ(apply_text("hash", "abc", with("hash_type", ParamValue::string("sha512"))), kSha512Abc);
  // apply does not rely on the check: unlisted texts and other variants digest with SHA-256.
  EXPECT_EQ(apply_text("hash", "abc", with("hash_type", ParamValue::string("SHA512"))), kSha256Abc);
  // A number is not read as a hash type, so the default SHA-256 applies.
  EXPECT_EQ(apply_text("hash", "abc", with("hash_type", ParamValue::unsigned_number(512))),
            kSha256Abc);
}

TEST(HashOperatorTest, CheckParams) {
  const std::string refused = "hash_type must be one of: sha256, sha512";
  EXPECT_EQ(check_text("hash", {}), "ok");
  EXPECT_EQ(check_text("hash", with("hash_type", ParamValue::string("sha256"))), "ok");
  EXPECT_EQ(check_text("hash", with("hash_type", ParamValue::string("sha512"))), "ok");
  EXPECT_EQ(check_text("hash", with("hash_type", ParamValue::unsigned_number(1))), "ok");
  // Matching is exact and case-sensitive: upper case, a hyphen, an empty string or a trailing
  // space are all refused.
  for (const char* bad : {"SHA256", "sha-256", "md5", "", "sha512 "}) {
    EXPECT_EQ(check_text("hash", with("hash_type", ParamValue::string(bad))), refused) << bad;
  }
}

TEST(SplitMix64Test, WorkedSeed) {
  // Each next() advances the state, so the four expected values also pin their order.
  SplitMix64 rng(0xEACF018FBF1678BAULL);
  EXPECT_EQ(rng.next(), 0xEA403CDF9D0097A0ULL);
  EXPECT_EQ(rng.next(), 0x4E9D710671E8D8FBULL);
  EXPECT_EQ(rng.next(), 0x238C9D827BF74D27ULL);
  EXPECT_EQ(rng.next(), 0xC1238FA401CB3C37ULL);
}

TEST(SurrogateOperatorTest, WorkedExampleForAbc) {
  struct Case {
    const char* entity_type;
    std::string expected;
  } cases[] = {
      {"PERSON", "James Khan"},
      {"EMAIL_ADDRESS", "james.khan@example.com"},
      {"PHONE_NUMBER", "+1 (413) 974-5530"},
      {"US_SSN", "413-97-4553"},
      {"CREDIT_CARD", "4139745530538558"},
      {"IP_ADDRESS", "148.251.39.88"},
      {"DATE_TIME", "1964-12-28"},
      {"ORGANIZATION", "Acme Corp"},
      {"NRP", "Acme Corp"},
      {"LOCATION", "Milton"},
      {"ENTITY", "<ENTITY>"},
      {"IBAN_CODE", "<IBAN_CODE>"},
      {"person", "<person>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(apply_text("surrogate", "abc", with("entity_type", ParamValue::string(c.entity_type))),
              c.expected)
        << c.entity_type;
  }
  EXPECT_EQ(apply_text("surrogate", "abc", {}), "<ENTITY>");
  // A null entity_type reads like an absent one, and the check accepts it.
  EXPECT_EQ(apply_text("surrogate", "abc", with("entity_type", ParamValue::null())), "<ENTITY>");
  EXPECT_EQ(check_text("surrogate", with("entity_type", ParamValue::null())), "ok");
}

// Luhn check from the right: every second digit is doubled, minus 9 above 9. For "18": 8 + 2 = 10,
// which is valid.
bool luhn_valid(const std::string& digits) {
  int sum = 0;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    int d = digits[digits.size() - 1 - i] - '0';
    if (i % 2 == 1) d = d * 2 > 9 ? d * 2 - 9 : d * 2;
    sum += d;
  }
  return sum % 10 == 0;
}

TEST(SurrogateOperatorTest, ValuesStayInRangeAndAgreeAcrossTypes) {
  for (int i = 0; i < 300; ++i) {
    // Three hundred different spans exercise many generator states for each type.
    const std::string text = "span " + std::to_string(i);
    const auto get = [&](const char* type) {
      return apply_text("surrogate", text, with("entity_type", ParamValue::string(type)));
    };
    const std::string card = get("CREDIT_CARD");
    ASSERT_EQ(card.size(), 16u);
    EXPECT_TRUE(luhn_valid(card)) << card;
    const std::string phone = get("PHONE_NUMBER");
    const std::string ssn = get("US_SSN");
    // The area code, after "+1 (", must equal the first three SSN digits, and the card's first
    // three digits must too.
    EXPECT_EQ(phone.substr(4, 3), ssn.substr(0, 3));
    EXPECT_EQ(card.substr(0, 3), ssn.substr(0, 3));

    unsigned a, b, c, d;
    ASSERT_EQ(std::sscanf(get("IP_ADDRESS").c_str(), "%u.%u.%u.%u", &a, &b, &c, &d), 4);
    // First octet 1 to 223 and last 1 to 254, the middle two 0 to 255.
    EXPECT_TRUE(a >= 1 && a <= 223 && b <= 255 && c <= 255 && d >= 1 && d <= 254);
    unsigned y, m, day;
    const std::string date = get("DATE_TIME");
    ASSERT_EQ(date.size(), 10u);
    ASSERT_EQ(std::sscanf(date.c_str(), "%u-%u-%u", &y, &m, &day), 3);
    // Years run from 1950 to 2019, and days stop at 28, so every month allows them.
    EXPECT_TRUE(y >= 1950 && y <= 2019 && m >= 1 && m <= 12 && day >= 1 && day <= 28);

    const std::string person = get("PERSON");
    const std::string email = get("EMAIL_ADDRESS");
    const std::size_t space = person.find(' ');
    std::string expected_local = person;
    // The email's local part is the name with its space turned into a dot, all lower case.
    expected_local[space] = '.';
    for (char& ch : expected_local) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(email, expected_local + "@example.com");
    // A second call with the same span and type must repeat the value.
    EXPECT_EQ(get("PERSON"), person);  // deterministic
  }
}

}  // namespace
}  // namespace maradune::anonymizer
