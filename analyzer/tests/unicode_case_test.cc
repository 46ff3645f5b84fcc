#include "maradune/analyzer/unicode_case.h"

#include <gtest/gtest.h>
#include <unicode/uloc.h>

namespace maradune::analyzer {
namespace {

TEST(UnicodeCaseTest, FullMappings) {
  struct Case {
    const char* text;
    const char* lower;
    const char* upper;
  } cases[] = {
      {"Hello", "hello", "HELLO"},
      {"straße", "straße", "STRASSE"},             // ß grows to SS
      {"\u0130P", "i\u0307p", "\u0130P"},          // İ lower-cases to i + combining dot
      {"\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C2", "\u039F\u0394\u039F\u03A3"},  // final sigma
      {"\u03A3\u039F", "\u03C3\u03BF", "\u03A3\u039F"},  // sigma not at a word's end
      {"\uFB03", "\uFB03", "FFI"},                 // the ffi ligature
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(unicode_lower(c.text), c.lower) << c.text;
    EXPECT_EQ(unicode_upper(c.text), c.upper) << c.text;
  }
}

TEST(UnicodeCaseTest, IgnoresTheDefaultLocale) {
  // Under Turkish rules "TIP" would lower-case to "tıp" and "i" upper-case to "İ".
  const char* saved = uloc_getDefault();
  std::string restore = saved ? saved : "";
  UErrorCode status = U_ZERO_ERROR;
  uloc_setDefault("tr_TR", &status);
  EXPECT_EQ(unicode_lower("TIP"), "tip");
  EXPECT_EQ(unicode_upper("ip"), "IP");
  uloc_setDefault(restore.c_str(), &status);
}

TEST(UnicodeCaseTest, IllFormedBytesAreCopied) {
  EXPECT_EQ(unicode_lower("A\xff" "B"), "a\xff" "b");
  EXPECT_EQ(unicode_upper("a\xe2\x82"), "A\xe2\x82");
}

}  // namespace
}  // namespace maradune::analyzer
