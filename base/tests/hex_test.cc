/*
 * Checks that lower_hex writes each byte as two lowercase digits, NUL and high bytes included, and
 * maps empty to empty.
 */
#include "maradune/base/hex.h"

#include <gtest/gtest.h>

#include <string>

namespace maradune::base {
namespace {

TEST(HexTest, TwoLowercaseDigitsPerByte) {
  EXPECT_EQ(lower_hex(""), "");
  EXPECT_EQ(lower_hex(std::string("\x00\x01\x7f\x80\xab\xff", 6)), "00017f80abff");
  EXPECT_EQ(lower_hex("AZ"), "415a");
}

}  // namespace
}  // namespace maradune::base
