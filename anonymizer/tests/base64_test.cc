/*
 * Checks the base64 codec from both sides. Known encodings must round-trip. Each malformed or
 * non-canonical text must fail with one exact message. Random byte strings of every length below
 * 200 must round-trip at the predicted length. Random texts drawn from a mix of alphabet, padding,
 * whitespace, URL-safe and high bytes must either fail or decode to bytes that re-encode to the
 * very same text. Decoding returns a Result, so each check tests ok() before reading value() or
 * error().
 */
#include "base64.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace maradune::anonymizer {
namespace {

TEST(Base64Test, EncodesStandardVectors) {
  // The last pair covers the two symbols beyond letters and digits: 0xfb 0xff splits into the
  // six-bit groups 62, 63 and 60, which encode as "+", "/" and "8", followed by one "=".
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},          {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xfb\xff", "+/8="},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(base64_encode(bytes), text);
    Result<std::string> decoded = base64_decode(text);
    // ASSERT stops this test before value() is read from a failed result, and the streamed text
    // names which vector failed.
    ASSERT_TRUE(decoded.ok()) << text << ": " << decoded.error().message();
    EXPECT_EQ(decoded.value(), bytes);
  }
}

TEST(Base64Test, RefusesNonCanonicalInputWithOneDefinedMessage) {
  const std::pair<std::string, std::string> cases[] = {
      // Bytes outside the alphabet, first one in text order.
      {"Zm9v\nYmFy", "Invalid symbol 10, offset 4."},
      {"Zm9vYm Fy", "Invalid symbol 32, offset 6."},
      {"Zm9v-_Fy", "Invalid symbol 45, offset 4."},
      {"Zm!=", "Invalid symbol 33, offset 2."},
      {"Zm9v\xc3\xa9", "Invalid symbol 195, offset 4."},
      // A stray byte after whole groups is reported before earlier faults.
      {"Zm9vYmFy\n", "Invalid symbol 10, offset 8."},
      {"!m9vYmFy-", "Invalid symbol 45, offset 8."},
      {"!m9vYmFyZ", "Invalid symbol 33, offset 0."},
      // "=" where padding cannot stand.
      {"Zg==Zg==", "Invalid symbol 61, offset 2."},
      {"Zm9v=", "Invalid symbol 61, offset 4."},
      {"Zg===", "Invalid symbol 61, offset 2."},
      {"Zm9vZg===", "Invalid symbol 61, offset 6."},
      {"Z===", "Invalid symbol 61, offset 1."},
      {"====", "Invalid symbol 61, offset 0."},
      {"=", "Invalid symbol 61, offset 0."},
      {"Zg=A", "Invalid symbol 61, offset 2."},
      {"Zg=!", "Invalid symbol 61, offset 2."},
      // A last group of one symbol.
      {"Z", "Invalid input length: 1"},
      {"Zm9vY", "Invalid input length: 5"},
      // A last group of two or three symbols without its padding.
      {"Zg", "Invalid padding"},
      {"Zg=", "Invalid padding"},
      {"Zm8", "Invalid padding"},
      {"Zh=", "Invalid padding"},
      {"Zm9vZm8", "Invalid padding"},
      // Set bits after the last decoded byte.
      {"Zh==", "Invalid last symbol 104, offset 1."},
      {"Zm9=", "Invalid last symbol 57, offset 2."},
      {"Zm9vZ/==", "Invalid last symbol 47, offset 5."},
  };
  // Each text must be refused with exactly its message, so the order in which the decoder checks
  // symbols, length and padding is part of what is tested.
  for (const auto& [text, message] : cases) {
    Result<std::string> r = base64_decode(text);
    ASSERT_FALSE(r.ok()) << text;
    EXPECT_EQ(r.error().message(), message) << text;
  }
}

TEST(Base64Test, RandomRoundTrip) {
  std::mt19937 gen(12345);
  for (std::size_t len = 0; len < 200; ++len) {
    std::string bytes(len, '\0');
    for (char& c : bytes) c = static_cast<char>(gen());
    const std::string text = base64_encode(bytes);
    // Four symbols per started group of three bytes: for example 4 bytes give (4 + 2) / 3 * 4 = 8
    // characters, and 0 bytes give an empty text.
    EXPECT_EQ(text.size(), (len + 2) / 3 * 4);
    Result<std::string> decoded = base64_decode(text);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded.value(), bytes);
  }
}

TEST(Base64Test, GarbageNeverFailsUndefined) {
  std::mt19937 gen(99);
  // Valid symbols and "=" are mixed with URL-safe, whitespace and a high byte, so most random
  // texts are invalid in some way.
  const std::string symbols = "AZaz09+/=-_ \n\xff";
  for (int i = 0; i < 5000; ++i) {
    // Lengths run from 0 to 11, which covers whole groups, short last groups and lengths that no
    // padding can fix.
    std::string text(gen() % 12, '\0');
    for (char& c : text) c = symbols[gen() % symbols.size()];
    Result<std::string> r = base64_decode(text);
    // Whatever decodes must be canonical.
    if (r.ok()) {
      // Re-encoding must give back the exact input, so no two accepted texts can decode to the
      // same bytes.
      EXPECT_EQ(base64_encode(r.value()), text);
    }
  }
}

}  // namespace
}  // namespace maradune::anonymizer
