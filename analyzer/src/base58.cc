#include "base58.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace maradune::analyzer {
namespace {

constexpr std::string_view kBase58Alphabet =
    "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";

// Digit value of every byte; -1 where the byte is not in the alphabet.
constexpr std::array<int, 256> kBase58Values = [] {
  std::array<int, 256> values{};
  values.fill(-1);
  for (std::size_t i = 0; i < kBase58Alphabet.size(); ++i) {
    values[static_cast<unsigned char>(kBase58Alphabet[i])] = static_cast<int>(i);
  }
  return values;
}();

}  // namespace

std::optional<std::string> base58_decode(std::string_view text) {
  if (text.size() > kMaxBase58Length) return std::nullopt;
  const std::size_t zeros = std::min(text.find_first_not_of('1'), text.size());
  // The number, least significant byte first: multiplied by 58 and added
  // to, digit by digit. The carry out of every byte stays below 58, so each
  // digit adds at most one byte, and the number fits kMaxBase58Length.
  std::array<std::uint8_t, kMaxBase58Length> number;
  std::size_t length = 0;
  for (const char c : text) {
    const int value = kBase58Values[static_cast<unsigned char>(c)];
    if (value < 0) return std::nullopt;
    unsigned carry = static_cast<unsigned>(value);
    for (std::size_t i = 0; i < length; ++i) {
      carry += number[i] * 58u;
      number[i] = static_cast<std::uint8_t>(carry);
      carry >>= 8;
    }
    if (carry != 0) number[length++] = static_cast<std::uint8_t>(carry);
  }
  std::string bytes(zeros, '\0');
  bytes.append(number.rend() - length, number.rend());
  return bytes;
}

}  // namespace maradune::analyzer
