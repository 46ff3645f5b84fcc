#include "offsets.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace maradune::python {
namespace {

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
  };
  for (const OffsetCase& c : cases) {
    std::vector<std::uint64_t> offsets = c.bytes;
    ASSERT_TRUE(to_char_offsets(c.text, offsets)) << c.text;
    EXPECT_EQ(offsets, c.chars) << c.text;
  }
}

TEST(ToCharOffsetsTest, RefusesOffsetsOffTheText) {
  const OffsetCase cases[] = {
      {"", {1}, {}},
      {"abc", {0, 4}, {}},
      {"é", {1}, {}},                       // inside a 2-byte character
      {"😀", {0, 3}, {}},                   // inside a 4-byte character
      {"a", {UINT64_MAX}, {}},
  };
  for (const OffsetCase& c : cases) {
    std::vector<std::uint64_t> offsets = c.bytes;
    EXPECT_FALSE(to_char_offsets(c.text, offsets)) << c.text;
  }
}

}  // namespace
}  // namespace maradune::python
