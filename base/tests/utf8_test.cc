/*
 * Tests the UTF-8 helpers and the white-space trimmer. Fixed cases pin the error messages,
 * character counts and boundary steps. Two further tests use ICU as the reference: random texts
 * are decoded by ICU to check `check_utf8`, and every code point is checked against ICU's
 * White_Space property.
 */
#include "maradune/base/utf8.h"

#include <gtest/gtest.h>

#include <string>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "maradune/base/white_space.h"

namespace maradune::base {
namespace {

TEST(Utf8Test, ErrorsMeasuredLikeTheStandardValidator) {
  struct Case {
    std::string bytes;
    std::string message;  // empty: valid
  } cases[] = {
      {"", ""},
      {"plain \u00e9\u20ac\U0001F600", ""},
      {"a\x80", "invalid utf-8 sequence of 1 bytes from index 1"},
      {"\xc0\xaf", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"\xf5\x80\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"\xe0\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"\xed\xa0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"\xf4\x90\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"\xc3(", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"ab\xe2\x82z", "invalid utf-8 sequence of 2 bytes from index 2"},
      {"\xf0\x9f\x98z", "invalid utf-8 sequence of 3 bytes from index 0"},
      {"\xc3", "incomplete utf-8 byte sequence from index 0"},
      {"ok\xe2\x82", "incomplete utf-8 byte sequence from index 2"},
      {"\xf0\x9f\x98", "incomplete utf-8 byte sequence from index 0"},
      {"\xe0", "incomplete utf-8 byte sequence from index 0"},
  };
  for (const Case& c : cases) {
    const auto error = check_utf8(c.bytes);
    // A missing error maps to the empty message, so valid texts are compared like the rest; the
    // text is streamed on failure to show which case broke.
    EXPECT_EQ(error.has_value() ? utf8_error_message(*error) : "", c.message) << c.bytes;
  }
}

TEST(Utf8Test, CharacterStepsCoverEveryByteOnce) {
  EXPECT_EQ(char_count(""), 0u);
  // A combining accent is a code point of its own, so "e" plus U+0301, the euro sign and the emoji
  // count as four characters, not three.
  EXPECT_EQ(char_count("e\u0301\u20ac\U0001F600"), 4u);
  // Each stray byte that no sequence can start counts as one step, so ill-formed input still
  // advances.
  EXPECT_EQ(char_count("\xff\xfe"), 2u);
  // A truncated three-byte sequence is one step, not two.
  EXPECT_EQ(char_count("\xe2\x82"), 1u);
  // "é" is two bytes: 0 and 2 are boundaries, 1 falls inside the character, and 3 lies past the
  // end.
  EXPECT_TRUE(is_char_boundary("\u00e9", 0));
  EXPECT_FALSE(is_char_boundary("\u00e9", 1));
  EXPECT_TRUE(is_char_boundary("\u00e9", 2));
  EXPECT_FALSE(is_char_boundary("\u00e9", 3));
  const std::string mixed = "a\u00e9\u20ac\U0001F600";  // 1, 2, 3 and 4 bytes
  // `mixed` is 10 bytes: "a" at 0, "é" at 1–2, "€" at 3–5 and the emoji at 6–9. Indexes inside a
  // character fall back to its start, and 11, past the end, clamps to 10.
  const std::size_t floors[] = {0, 1, 1, 3, 3, 3, 6, 6, 6, 6, 10, 10};
  for (std::size_t at = 0; at < std::size(floors); ++at) {
    EXPECT_EQ(floor_char_boundary(mixed, at), floors[at]) << at;
  }
  // Stray continuation bytes: the end is a boundary, and from 1 the floor walks back to the start
  // of the text.
  EXPECT_EQ(floor_char_boundary("\x80\x80", 2), 2u);
  EXPECT_EQ(floor_char_boundary("\x80\x80", 1), 0u);
  // Inside a character the ceiling moves to its end, for example 2 goes to 3 and 7 goes to 10; 11
  // clamps to the size.
  const std::size_t ceilings[] = {0, 1, 3, 3, 6, 6, 6, 10, 10, 10, 10, 10};
  for (std::size_t at = 0; at < std::size(ceilings); ++at) {
    EXPECT_EQ(ceil_char_boundary(mixed, at), ceilings[at]) << at;
  }
  // From 0 the ceiling steps over both stray continuation bytes to the end.
  EXPECT_EQ(ceil_char_boundary("\x80\x80", 0), 2u);
}

TEST(WhiteSpaceTest, TrimsWhiteSpacePropertyAtBothEndsOnly) {
  // Every code point ICU marks White_Space, each encoded in UTF-8.
  const std::string all_white =
      "\t\n\v\f\r \u0085\u00a0\u1680\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009"
      "\u200a\u2028\u2029\u202f\u205f\u3000";
  EXPECT_EQ(trim_white_space(all_white), "");
  // Only the outer runs are removed; the inner space, line feed and ideographic space stay.
  EXPECT_EQ(trim_white_space(all_white + "a b\n\u3000c" + all_white), "a b\n\u3000c");
  // Not White_Space: zero-width space, BOM, NEXT LINE's neighbours.
  EXPECT_EQ(trim_white_space("\u200bx\ufeff"), "\u200bx\ufeff");
  // U+0084 and U+0086 sit on either side of U+0085 but are not white space, so nothing is trimmed.
  EXPECT_EQ(trim_white_space("\u0084x\u0086"), "\u0084x\u0086");
  // The leading space is trimmed. The invalid byte stops the scan, and the lone trailing byte is
  // not U+00A0 encoded, so it stays.
  EXPECT_EQ(trim_white_space(" \xff \xa0"), "\xff \xa0");
  // A truncated two-byte sequence at the end is never decoded as white space.
  EXPECT_EQ(trim_white_space("x\xc2"), "x\xc2");
}

// ICU's decoder is the reference: it steps over the same maximal ill-formed
// subparts. Runs of ASCII of every length put the faults at every alignment.
// One byte of 0x80 or more anywhere, in the eight-byte steps or the tail
// after them, makes a string not ASCII.
TEST(Utf8Test, AsciiTestSeesEveryByte) {
  for (size_t length = 0; length <= 20; ++length) {
    // '\x7F' is the highest ASCII byte, so the clean string sits right at the limit.
    const std::string ascii(length, '\x7F');
    EXPECT_TRUE(is_ascii(ascii)) << length;
    for (size_t at = 0; at < length; ++at) {
      for (char high : {'\x80', '\xC3', '\xFF'}) {
        std::string text = ascii;
        text[at] = high;
        EXPECT_FALSE(is_ascii(text)) << length << " " << at;
      }
    }
  }
}

TEST(Utf8Test, ChecksAsIcuDecodes) {
  const unsigned char kBytes[] = {'a',  ' ',  0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1,
                                  0xC2, 0xDF, 0xE0, 0xE1, 0xED, 0xEF, 0xF0, 0xF1, 0xF4, 0xF5, 0xFF};
  // A fixed seed makes every run draw the same 200000 texts.
  std::uint64_t state = 0x9E3779B97F4A7C15ULL;
  const auto next = [&state] {
    // xorshift64 steps joined by the comma operator.
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    return state;
  };
  for (int round = 0; round < 200000; ++round) {
    // A run of 0 to 11 ASCII bytes, then 0 to 4 table bytes, each followed by 0 to 9 more ASCII
    // bytes.
    std::string text(next() % 12, 'x');
    for (int k = static_cast<int>(next() % 5); k > 0; --k) {
      text += static_cast<char>(kBytes[next() % std::size(kBytes)]);
      text.append(next() % 10, 'y');
    }
    std::optional<Utf8Error> expected;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto size = static_cast<std::int32_t>(text.size());
    // U8_NEXT advances `i` past one code point or one maximal ill-formed subpart and sets `c`
    // negative on error.
    for (std::int32_t i = 0; i < size;) {
      const std::int32_t start = i;
      UChar32 c;
      U8_NEXT(bytes, i, size, c);
      if (c >= 0) continue;
      // Only the first fault matters, because `check_utf8` reports only one.
      expected = Utf8Error{static_cast<std::size_t>(start), std::nullopt};
      const bool lead = bytes[start] >= 0xC2 && bytes[start] <= 0xF4;
      // A fault that starts on a byte in the lead range and runs to the end of the text is
      // "incomplete", with no length. Any other fault's length is the number of bytes ICU skipped.
      if (!(lead && i == size)) expected->error_len = static_cast<std::size_t>(i - start);
      break;
    }
    const std::optional<Utf8Error> got = check_utf8(text);
    ASSERT_EQ(got.has_value(), expected.has_value()) << testing::PrintToString(text);
    if (got) {
      ASSERT_EQ(got->valid_up_to, expected->valid_up_to) << testing::PrintToString(text);
      ASSERT_EQ(got->error_len, expected->error_len) << testing::PrintToString(text);
    }
  }
}

// ICU's property data is the reference: the table must name exactly the
// code points ICU gives White_Space.
TEST(WhiteSpaceTest, TableIsIcusWhiteSpaceProperty) {
  // Every code point is checked, surrogates included. ASSERT stops at the first mismatch and
  // prints it in hex.
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    ASSERT_EQ(is_white_space(c), static_cast<bool>(u_isUWhiteSpace(static_cast<UChar32>(c))))
        << "U+" << std::hex << static_cast<std::uint32_t>(c);
  }
}

}  // namespace
}  // namespace maradune::base
