#include "offsets.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace maradune::python {
namespace {

// The plain reading: a table with the code points before every byte offset
// that starts a character (and the end), filled by stepping from lead byte
// to lead byte; -1 inside characters.
std::vector<std::int64_t> char_offset_table(std::string_view text) {
  std::vector<std::int64_t> table(text.size() + 1, -1);
  std::size_t byte = 0;
  std::int64_t chars = 0;
  while (byte < text.size()) {
    table[byte] = chars++;
    const auto lead = static_cast<unsigned char>(text[byte]);
    byte += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  }
  table[text.size()] = chars;
  return table;
}

std::size_t code_points(std::string_view text) {
  return static_cast<std::size_t>(char_offset_table(text).back());
}

struct OffsetCase {
  std::string_view text;
  std::vector<std::uint64_t> bytes;
  std::vector<std::uint64_t> chars;
};

TEST(ToCharOffsetsTest, CountsCodePoints) {
  const OffsetCase cases[] = {
      {"", {0, 0}, {0, 0}},
      {"abc", {0, 3, 1}, {0, 3, 1}},
      // é (2 bytes), € (3 bytes), 😀 (4 bytes).
      {"é€😀x", {0, 2, 5, 9, 10}, {0, 1, 2, 3, 4}},
      // Unsorted and repeated offsets come back in their own places.
      {"😀a😀b", {10, 0, 4, 9, 4, 5}, {4, 0, 1, 3, 1, 2}},
      {"😀a😀b", {0, 4, 4, 5, 9, 10}, {0, 1, 1, 2, 3, 4}},
  };
  for (const OffsetCase& c : cases) {
    std::vector<std::uint64_t> offsets = c.bytes;
    ASSERT_TRUE(to_char_offsets(c.text, code_points(c.text), offsets)) << c.text;
    EXPECT_EQ(offsets, c.chars) << c.text;
  }
}

TEST(ToCharOffsetsTest, RefusesOffsetsOffTheText) {
  const OffsetCase cases[] = {
      {"", {1}, {}},
      {"abc", {0, 4}, {}},
      {"abc", {4, 0}, {}},
      {"é", {1}, {}},                       // inside a 2-byte character
      {"😀", {0, 3}, {}},                   // inside a 4-byte character
      {"😀", {3, 0}, {}},
      {"é", {0, 3}, {}},
      {"a", {UINT64_MAX}, {}},
      {"é", {UINT64_MAX}, {}},
  };
  for (const OffsetCase& c : cases) {
    std::vector<std::uint64_t> offsets = c.bytes;
    EXPECT_FALSE(to_char_offsets(c.text, code_points(c.text), offsets)) << c.text;
  }
}

// Generated texts of every script width and offsets in every order give
// what the table gives; offsets off the text are refused wherever they are.
TEST(ToCharOffsetsTest, AgreesWithThePlainTable) {
  const char* const pieces[] = {"a", " ", "7", "é", "ß", "€", "東", "😀", "\U0010FFFF", "\x7f"};
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE(seed);
  std::mt19937 rng(seed);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const std::size_t alphabet = round % 3 == 0 ? 3 : std::size(pieces);  // some all ASCII
    for (std::size_t n = rng() % 60; n > 0; --n) text += pieces[rng() % alphabet];
    const std::vector<std::int64_t> table = char_offset_table(text);

    std::vector<std::uint64_t> boundaries;
    for (std::size_t b = 0; b < table.size(); ++b) {
      if (table[b] >= 0) boundaries.push_back(b);
    }
    std::vector<std::uint64_t> offsets(rng() % 12);
    for (std::uint64_t& offset : offsets) offset = boundaries[rng() % boundaries.size()];
    if (rng() % 2 == 0) std::sort(offsets.begin(), offsets.end());
    const bool spoil = !offsets.empty() && rng() % 4 == 0;
    if (spoil) {
      // Past the end, or inside a character when there is one.
      std::uint64_t bad = text.size() + 1 + rng() % 3;
      for (std::size_t b = 0; b < table.size(); ++b) {
        if (table[b] < 0 && rng() % 2 == 0) bad = b;
      }
      offsets[rng() % offsets.size()] = bad;
    }

    std::vector<std::uint64_t> converted = offsets;
    const bool ok = to_char_offsets(text, static_cast<std::size_t>(table.back()), converted);
    ASSERT_EQ(ok, !spoil) << text;
    if (!ok) continue;
    for (std::size_t i = 0; i < offsets.size(); ++i) {
      ASSERT_EQ(converted[i], static_cast<std::uint64_t>(table[offsets[i]])) << text;
    }
  }
}

}  // namespace
}  // namespace maradune::python
