#include "base58.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "maradune/base/hex.h"
#include "validators.h"

namespace maradune::analyzer {
namespace {

// The bytes in hexadecimal; "(none)" for no result.
std::string hex(const std::optional<std::string>& bytes) {
  return bytes ? base::lower_hex(*bytes) : "(none)";
}

// Published vectors: the first Bitcoin address (version 0, hash160
// 62e907b1...) and the worked example of the address format (hash160
// 01096677..., checksum d61967f6), each with its checksum, and two
// examples of the Base58 encoding's description.
TEST(Base58Test, PublishedVectors) {
  struct Case {
    std::string_view text;
    std::string_view bytes;
  } cases[] = {
      {"1A1zP1eP5QGefi2DMPTfTL5SLmv7DivfNa",
       "00" "62e907b15cbf27d5425399ebf6f0fb50ebb88f18" "c29b7d93"},
      {"16UwLL9Risc3QfPqBUvKofHmBQ7wMtjvM",
       "00" "010966776006953d5567439e5e39f86a0d273bee" "d61967f6"},
      {"2NEpo7TZRRrLZSi2U", "48656c6c6f20576f726c6421"},  // "Hello World!"
      {"111233QC4", "000000287fb4cd"},
  };
  for (const Case& c : cases) EXPECT_EQ(hex(base58_decode(c.text)), c.bytes) << c.text;
}

TEST(Base58Test, EdgesOfTheAlphabetAndTheLength) {
  EXPECT_EQ(hex(base58_decode("")), "");
  // Leading "1"s are zero bytes; the number 0 itself writes none.
  EXPECT_EQ(hex(base58_decode("1")), "00");
  EXPECT_EQ(hex(base58_decode("111")), "000000");
  EXPECT_EQ(hex(base58_decode("z")), "39");
  // The carry into a new byte: 4*58 + 23 and one more; 19*58^2 + 27*58 + 53
  // and one more.
  EXPECT_EQ(hex(base58_decode("5Q")), "ff");
  EXPECT_EQ(hex(base58_decode("5R")), "0100");
  EXPECT_EQ(hex(base58_decode("LUv")), "ffff");
  EXPECT_EQ(hex(base58_decode("LUw")), "010000");
  for (std::string_view outside : {"0", "O", "I", "l", "+", " 2", "2\n", "\xc3\xa9"}) {
    EXPECT_EQ(base58_decode(outside), std::nullopt) << outside;
  }
  EXPECT_EQ(hex(base58_decode(std::string(kMaxBase58Length, 'z'))).size(), 2 * 30u);
  EXPECT_EQ(base58_decode(std::string(kMaxBase58Length + 1, '1')), std::nullopt);
}

// Texts generated and decoded by an independent implementation (see
// make_base58_oracle_cases.py), with whether their checksum holds.
TEST(Base58Test, AgreesWithTheOracle) {
  struct Case {
    const char* text;
    const char* bytes;
    bool checksum_holds;
  } static constexpr kCases[] = {
#include "base58_oracle_cases.inc"
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(hex(base58_decode(c.text)), c.bytes) << c.text;
    EXPECT_EQ(check_crypto_address(c.text),
              c.checksum_holds ? CheckOutcome::kValid : CheckOutcome::kInvalid)
        << c.text;
  }
}

}  // namespace
}  // namespace maradune::analyzer
