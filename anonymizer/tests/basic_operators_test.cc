/*
 * Tests the simple text operators through apply_text and check_text. These helpers run an operator
 * by name over one span with a parameter map and return its output, or "ok" or the check's
 * message. replace, redact and keep are checked for their outputs. mask is checked for how it
 * reads chars_to_mask, from_end and masking_char, for counting characters as code points rather
 * than bytes, and for which values its check refuses. The tables show that apply falls back to
 * defaults for parameters of the wrong kind, while the check refuses only the listed values.
 */
#include <gtest/gtest.h>

#include <string>

#include "mask_operator.h"
#include "operator_test_util.h"

namespace maradune::anonymizer {
namespace {

// Shorthand so that the tables below can write string parameters briefly.
ParamValue str(std::string s) { return ParamValue::string(std::move(s)); }

// new_value wins only when it is a non-empty string. Otherwise a string entity_type is wrapped in
// angle brackets, and with neither the output is "<ENTITY>".
TEST(ReplaceOperatorTest, NewValueElseEntityTypeInAngleBrackets) {
  struct Case {
    ParamMap params;
    std::string expected;
  } cases[] = {
      {{{"entity_type", str("PHONE_NUMBER")}}, "<PHONE_NUMBER>"},
      {{}, "<ENTITY>"},
      {{{"new_value", str("")}, {"entity_type", str("EMAIL")}}, "<EMAIL>"},
      {{{"new_value", ParamValue::unsigned_number(7)}, {"entity_type", str("X")}}, "<X>"},
      {{{"new_value", str("[gone]")}, {"entity_type", str("X")}}, "[gone]"},
      {{{"entity_type", ParamValue::boolean(true)}}, "<ENTITY>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(apply_text("replace", "whatever", c.params), c.expected);
    // The check accepts every one of these maps, including a numeric new_value and a boolean
    // entity_type that apply ignores.
    EXPECT_EQ(check_text("replace", c.params), "ok");
  }
}

// Both operators ignore new_value: redact always yields an empty string, and keep copies bytes
// unchanged, including CR LF and a two-byte character.
TEST(RedactAndKeepTest, EmptyTextAndExactCopy) {
  const ParamMap params{{"new_value", str("x")}};
  EXPECT_EQ(apply_text("redact", "secret é", params), "");
  EXPECT_EQ(apply_text("keep", "secret é\r\n", params), "secret é\r\n");
  EXPECT_EQ(apply_text("keep", "", params), "");
  EXPECT_EQ(check_text("redact", params), "ok");
  EXPECT_EQ(check_text("keep", params), "ok");
}

// Only integer kinds are read. An unsigned value is kept only up to INT64_MAX, so 2^63 gives
// nullopt. Negative signed values pass through unchanged for the caller to handle. Floats, strings
// and null all read as absent.
TEST(ParamCharsToMaskTest, ReadsOnlyIntegers) {
  struct Case {
    ParamMap params;
    std::optional<std::int64_t> expected;
  } cases[] = {
      {{}, std::nullopt},
      {{{"chars_to_mask", ParamValue::unsigned_number(4)}}, 4},
      {{{"chars_to_mask", ParamValue::unsigned_number(9223372036854775807ULL)}}, INT64_MAX},
      {{{"chars_to_mask", ParamValue::unsigned_number(9223372036854775808ULL)}}, std::nullopt},
      {{{"chars_to_mask", ParamValue::signed_number(-1)}}, -1},
      {{{"chars_to_mask", ParamValue::signed_number(INT64_MIN)}}, INT64_MIN},
      {{{"chars_to_mask", ParamValue::float_number(3.0)}}, std::nullopt},
      {{{"chars_to_mask", str("3")}}, std::nullopt},
      {{{"chars_to_mask", ParamValue::null()}}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(param_chars_to_mask(c.params), c.expected);
}

// Without a usable positive count every character is masked. A count of 0 leaves the text as is,
// and a count above the length masks it all. Negative, float and out-of-range counts mask
// everything. from_end takes effect only as the boolean true, so the string "true" and the number
// 1 still mask from the start.
TEST(MaskOperatorTest, Apply) {
  const std::string card = "4111111111111111";
  struct Case {
    std::string text;
    ParamMap params;
    std::string expected;
  } cases[] = {
      {"John Doe", {}, "********"},
      {"", {}, ""},
      {card, {{"chars_to_mask", ParamValue::unsigned_number(4)}}, "****111111111111"},
      {card,
       {{"chars_to_mask", ParamValue::unsigned_number(4)}, {"from_end", ParamValue::boolean(true)}},
       "411111111111****"},
      {"Alice", {{"chars_to_mask", ParamValue::unsigned_number(0)}}, "Alice"},
      {"Alice", {{"chars_to_mask", ParamValue::unsigned_number(100)}}, "*****"},
      {"Alice", {{"chars_to_mask", ParamValue::signed_number(-1)}}, "*****"},
      {"Alice", {{"chars_to_mask", ParamValue::float_number(2.0)}}, "*****"},
      {"Alice", {{"chars_to_mask", ParamValue::unsigned_number(1ULL << 63)}}, "*****"},
      {"Alice", {{"chars_to_mask", ParamValue::signed_number(2)}}, "**ice"},
      {"Alice",
       {{"chars_to_mask", ParamValue::signed_number(2)}, {"from_end", str("true")}},
       "**ice"},
      {"Alice",
       {{"chars_to_mask", ParamValue::signed_number(2)},
        {"from_end", ParamValue::unsigned_number(1)}},
       "**ice"},
      {"Alice",
       {{"chars_to_mask", ParamValue::signed_number(2)}, {"from_end", ParamValue::boolean(false)}},
       "**ice"},
      // Precomposed e with diaeresis is one character; e + combining mark two.
      {"Zo\u00eb", {}, "***"},
      {"Zoe\u0308", {}, "****"},
      {"Zoe\u0308", {{"chars_to_mask", ParamValue::unsigned_number(3)}}, "***\u0308"},
      {"a\r\nb", {{"masking_char", str("#")}}, "####"},
      {"abcd", {{"masking_char", str("\u20ac")}}, "\u20ac\u20ac\u20ac\u20ac"},
      {"\u00e9t\u00e9", {{"masking_char", str("x")}, {"chars_to_mask", ParamValue::signed_number(1)},
                         {"from_end", ParamValue::boolean(true)}},
       "\u00e9tx"},
      {"abc", {{"masking_char", str("")}}, "***"},
      {"abc", {{"masking_char", str("xy")}}, "xxx"},
      {"abc", {{"masking_char", ParamValue::unsigned_number(5)}}, "***"},
      {"\U0001F600b", {{"chars_to_mask", ParamValue::unsigned_number(1)}}, "*b"},
  };
  for (const Case& c : cases) {
    // Streaming the text names the failing row when a case does not match.
    EXPECT_EQ(apply_text("mask", c.text, c.params), c.expected) << c.text;
  }
  // Each of the four masked characters becomes the three-byte euro sign, so 4 × 3 = 12 bytes.
  EXPECT_EQ(apply_text("mask", "abcd", {{"masking_char", str("\u20ac")}}).size(), 12u);
}

TEST(MaskOperatorTest, IllFormedBytesAreCharactersOfTheirOwn) {
  // In "a\xff\xe2\x82z" the expectations count four characters: "a", the stray 0xff, the truncated
  // two-byte prefix taken as one, and "z". Masking two from the end therefore keeps "a\xff".
  EXPECT_EQ(apply_text("mask", "a\xff\xe2\x82z", {{"chars_to_mask", ParamValue::unsigned_number(2)},
                                                  {"from_end", ParamValue::boolean(true)}}),
            "a\xff*" "*");
  // From the start, the two masked characters are "a" and 0xff, and the truncated prefix survives
  // as its two raw bytes.
  EXPECT_EQ(apply_text("mask", "a\xff\xe2\x82z", {{"chars_to_mask", ParamValue::unsigned_number(2)}}),
            "**\xe2\x82z");
}

// masking_char must be one code point, so "é" passes but "e" plus a combining accent is two and
// fails. A non-string masking_char and a float count are not checked. When both parameters are
// bad, the masking_char message is the one returned.
TEST(MaskOperatorTest, CheckParams) {
  struct Case {
    ParamMap params;
    std::string expected;
  } cases[] = {
      {{}, "ok"},
      {{{"masking_char", str("#")}}, "ok"},
      {{{"masking_char", str("\u00e9")}}, "ok"},
      {{{"masking_char", str("\u20ac")}}, "ok"},
      {{{"masking_char", str("")}}, "masking_char must be exactly one character"},
      {{{"masking_char", str("ab")}}, "masking_char must be exactly one character"},
      {{{"masking_char", str("e\u0301")}}, "masking_char must be exactly one character"},
      {{{"masking_char", ParamValue::unsigned_number(42)}}, "ok"},
      {{{"chars_to_mask", ParamValue::signed_number(-1)}}, "chars_to_mask must be non-negative"},
      {{{"chars_to_mask", ParamValue::signed_number(0)}}, "ok"},
      {{{"chars_to_mask", ParamValue::float_number(-1.0)}}, "ok"},
      {{{"masking_char", str("")}, {"chars_to_mask", ParamValue::signed_number(-1)}},
       "masking_char must be exactly one character"},
  };
  for (const Case& c : cases) EXPECT_EQ(check_text("mask", c.params), c.expected);
}

}  // namespace
}  // namespace maradune::anonymizer
