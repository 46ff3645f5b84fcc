#include "maradune/base/utf8_count.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <unicode/unistr.h>

#include "maradune/base/utf8.h"

namespace maradune::base {
namespace {

// The byte-at-a-time reading of the contract.
std::size_t count_starts_plainly(std::string_view bytes) {
  std::size_t count = 0;
  for (char c : bytes) count += !is_continuation_byte(static_cast<unsigned char>(c));
  return count;
}

TEST(CountCharStartsTest, AgreesWithAPlainWalkOnAnyBytes) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE(seed);
  std::mt19937_64 rng(seed);
  for (int round = 0; round < 2000; ++round) {
    std::string bytes(rng() % 70, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    // Every alignment of the eight-byte steps against the string's end.
    for (std::size_t skip = 0; skip < 8 && skip <= bytes.size(); ++skip) {
      std::string_view view(bytes);
      view.remove_prefix(skip);
      ASSERT_EQ(count_char_starts(view), count_starts_plainly(view));
    }
  }
}

// On well-formed text (encoded by ICU) the count is the number of code
// points, whatever their lengths and positions.
TEST(CountCharStartsTest, CountsCodePointsOfWellFormedText) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE(seed);
  std::mt19937 rng(seed);
  const UChar32 ranges[][2] = {{0x00, 0x7F}, {0x80, 0x7FF}, {0x800, 0xD7FF},
                               {0xE000, 0xFFFF}, {0x10000, 0x10FFFF}};
  for (int round = 0; round < 2000; ++round) {
    std::vector<UChar32> code_points(rng() % 40);
    for (UChar32& cp : code_points) {
      const auto& range = ranges[rng() % 5];
      cp = range[0] + static_cast<UChar32>(rng() % static_cast<unsigned>(range[1] - range[0] + 1));
    }
    std::string utf8;
    icu::UnicodeString::fromUTF32(code_points.data(), static_cast<int32_t>(code_points.size()))
        .toUTF8String(utf8);
    ASSERT_EQ(count_char_starts(utf8), code_points.size());
  }
}

}  // namespace
}  // namespace maradune::base
