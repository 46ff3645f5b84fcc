#include "maradune/base/luhn.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

namespace maradune::base {
namespace {

std::vector<std::uint8_t> digits(std::string_view text) {
  std::vector<std::uint8_t> values;
  for (char c : text) values.push_back(static_cast<std::uint8_t>(c - '0'));
  return values;
}

// Published examples: the worked example of the Luhn algorithm
// (7992739871, check digit 3), the payment networks' test card numbers and
// the IMEI example of the GSM numbering scheme.
TEST(LuhnTest, PublishedNumbers) {
  for (std::string_view number : {"79927398713", "4111111111111111", "5555555555554444",
                                  "378282246310005", "6011111111111117", "490154203237518"}) {
    EXPECT_TRUE(luhn_valid(digits(number))) << number;
    const auto body = digits(number.substr(0, number.size() - 1));
    EXPECT_EQ(luhn_check_digit(body), number.back() - '0') << number;
  }
  EXPECT_FALSE(luhn_valid(digits("79927398710")));
  EXPECT_FALSE(luhn_valid(digits("4111111111111112")));
}

TEST(LuhnTest, ShortInputs) {
  EXPECT_FALSE(luhn_valid({}));
  EXPECT_FALSE(luhn_valid(digits("0")));  // one digit never passes, even a zero sum
  EXPECT_TRUE(luhn_valid(digits("00")));
  EXPECT_TRUE(luhn_valid(digits("18")));   // 2*1 + 8
  EXPECT_FALSE(luhn_valid(digits("81")));  // 16-9 + 1
  EXPECT_EQ(luhn_check_digit({}), 0);
  EXPECT_EQ(luhn_check_digit(digits("9")), 1);  // 18-9 = 9, so 1 makes 10
}

// The check digit is the only one of ten that passes, whatever the length,
// and a sum far longer than any identifier does not overflow.
TEST(LuhnTest, CheckDigitIsTheOnlyPassingOne) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE(seed);
  std::mt19937 rng(seed);
  for (int round = 0; round < 300; ++round) {
    std::vector<std::uint8_t> body(1 + rng() % 40);
    for (std::uint8_t& d : body) d = static_cast<std::uint8_t>(rng() % 10);
    const std::uint8_t check = luhn_check_digit(body);
    for (std::uint8_t last = 0; last < 10; ++last) {
      std::vector<std::uint8_t> number = body;
      number.push_back(last);
      EXPECT_EQ(luhn_valid(number), last == check);
    }
  }
  // 5 * 2^18 pairs of nines, each pair summing to 9 + 9.
  EXPECT_TRUE(luhn_valid(std::vector<std::uint8_t>(10 << 18, 9)));
}

}  // namespace
}  // namespace maradune::base
