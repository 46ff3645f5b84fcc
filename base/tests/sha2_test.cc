#include "maradune/base/sha2.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "maradune/base/hex.h"

namespace maradune::base {
namespace {

// The bytes in hexadecimal; "(none)" for no result.
std::string hex(const std::optional<std::string>& bytes) {
  return bytes ? base::lower_hex(*bytes) : "(none)";
}

// The examples published with FIPS 180-4 (one block, two blocks) and the
// NIST test vectors for the empty message and one million "a".
TEST(Sha2Test, PublishedVectors) {
  const std::string two_blocks_256 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  const std::string two_blocks_512 =
      "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqr"
      "lmnopqrsmnopqrstnopqrstu";
  const std::string million_a(1000000, 'a');
  struct Case {
    std::string message;
    std::string sha256;
    std::string sha512;
  } cases[] = {
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
       "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
       "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
       "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
       "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
      {two_blocks_256, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1", ""},
      {two_blocks_512, "",
       "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018"
       "501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909"},
      {million_a, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0",
       "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973eb"
       "de0ff244877ea60a4cb0432ce577c31beb009c5c2c49aa2e4eadb217ad8cc09b"},
  };
  for (const Case& c : cases) {
    const std::string shown = c.message.substr(0, 16);
    if (!c.sha256.empty()) {
      EXPECT_EQ(hex(sha256(c.message)), c.sha256) << shown;
    }
    if (!c.sha512.empty()) {
      EXPECT_EQ(hex(sha512(c.message)), c.sha512) << shown;
    }
  }
}

TEST(Sha2Test, BinaryInputIsDigestedWhole) {
  // Bytes after a NUL count: the digest of "a\0b" is not that of "a".
  const std::string with_nul("a\0b", 3);
  ASSERT_TRUE(sha256(with_nul).has_value());
  EXPECT_EQ(sha256(with_nul)->size(), 32u);
  EXPECT_EQ(sha512(with_nul)->size(), 64u);
  EXPECT_NE(sha256(with_nul), sha256("a"));
}

}  // namespace
}  // namespace maradune::base
