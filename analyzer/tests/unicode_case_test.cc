#include "maradune/analyzer/unicode_case.h"

#include <gtest/gtest.h>
#include <unicode/uloc.h>

#include <string>

#include "unicode_case_pieces.h"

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

TEST(UnicodeCaseTest, PiecesEndOnCharactersAndAlwaysAdvance) {
  const std::string continuation_run(12, '\x80');
  struct Case {
    std::string text;
    std::size_t limit;
    std::size_t end;
  } cases[] = {
      {"abc", 4, 3},                                // fits whole
      {"ab cdef", 4, 3},                            // after the space
      {"abcd\u00e9f", 5, 4},                        // not inside the two-byte e-acute
      {"a\U0001F600b", 4, 1},                       // not inside a four-byte character
      {"\U0001F600\U0001F600", 4, 4},               // right after a four-byte character
      // Ill-formed runs with no character start inside the limit once
      // ended the piece at 0, so the mapping never advanced.
      {continuation_run, 4, 4},
      {"\xF0" + continuation_run, 6, 6},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(case_piece_end(c.text, c.limit), c.end) << c.text << " / " << c.limit;
  }
}

}  // namespace
}  // namespace maradune::analyzer
