#include "base64.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace maradune::anonymizer {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPad = '=';
constexpr std::uint8_t kInvalid = 0xFF;

constexpr std::array<std::uint8_t, 256> make_decode_table() {
  std::array<std::uint8_t, 256> table{};
  for (auto& entry : table) entry = kInvalid;
  for (std::uint8_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
  return table;
}

constexpr std::array<std::uint8_t, 256> kDecode = make_decode_table();

std::uint8_t sextet(char c) { return kDecode[static_cast<unsigned char>(c)]; }

AnonymizeError invalid_symbol(char c, std::size_t offset) {
  return AnonymizeError("Invalid symbol " + std::to_string(static_cast<unsigned char>(c)) +
                        ", offset " + std::to_string(offset) + ".");
}

AnonymizeError invalid_last_symbol(char c, std::size_t offset) {
  return AnonymizeError("Invalid last symbol " + std::to_string(static_cast<unsigned char>(c)) +
                        ", offset " + std::to_string(offset) + ".");
}

// Decodes the last group (1 to 4 bytes at `from`), where padding may stand.
// The checks run in a fixed order, so that each malformed input gets one
// well-defined message: misplaced "=" and bad symbols in text order, then a
// lone symbol, then missing padding, then set trailing bits.
Result<void> decode_last_group(std::string_view text, std::size_t from, std::string& out) {
  std::uint8_t sextets[4] = {0, 0, 0, 0};
  std::size_t symbols = 0;
  std::size_t pads = 0;
  std::size_t first_pad = 0;
  char last_symbol = 0;
  for (std::size_t i = 0; from + i < text.size(); ++i) {
    const char c = text[from + i];
    if (c == kPad) {
      // Padding can only follow two or three symbols.
      if (i < 2) return invalid_symbol(c, from + i);
      if (pads == 0) first_pad = i;
      ++pads;
      continue;
    }
    if (pads > 0) return invalid_symbol(kPad, from + first_pad);
    const std::uint8_t v = sextet(c);
    if (v == kInvalid) return invalid_symbol(c, from + i);
    last_symbol = c;
    sextets[symbols++] = v;
  }
  if (!text.empty() && symbols < 2) {
    return AnonymizeError("Invalid input length: " + std::to_string(from + symbols));
  }
  if ((pads + symbols) % 4 != 0) return AnonymizeError("Invalid padding");

  const std::uint32_t bits = (std::uint32_t{sextets[0]} << 18) | (std::uint32_t{sextets[1]} << 12) |
                             (std::uint32_t{sextets[2]} << 6) | std::uint32_t{sextets[3]};
  const std::size_t out_bytes = symbols * 6 / 8;
  // Bits of the group that no output byte takes must be zero.
  const std::uint32_t unused = (std::uint32_t{1} << (24 - out_bytes * 8)) - 1;
  if (symbols > 0 && (bits & unused) != 0) return invalid_last_symbol(last_symbol, from + symbols - 1);
  for (std::size_t k = 0; k < out_bytes; ++k) {
    out.push_back(static_cast<char>((bits >> (16 - 8 * k)) & 0xFF));
  }
  return {};
}

}  // namespace

std::string base64_encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  const auto byte = [&](std::size_t k) { return std::uint32_t{static_cast<unsigned char>(bytes[k])}; };
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back(kAlphabet[v & 63]);
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    const std::uint32_t v = (byte(i) << 16) | (rest == 2 ? byte(i + 1) << 8 : 0);
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(rest == 2 ? kAlphabet[(v >> 6) & 63] : kPad);
    out.push_back(kPad);
  }
  return out;
}

Result<std::string> base64_decode(std::string_view text) {
  const std::size_t rem = text.size() % 4;
  // A stray final byte (such as a line break) is reported before anything
  // else, as the likeliest fault of such an input.
  if (rem == 1) {
    const char last = text.back();
    if (last != kPad && sextet(last) == kInvalid) return invalid_symbol(last, text.size() - 1);
  }
  // Every group but the last is complete and holds no padding; the last
  // group is decoded on its own.
  std::size_t body = text.size() - rem;
  if (rem == 0 && body >= 4) body -= 4;

  std::string out;
  out.reserve(text.size() / 4 * 3 + 3);
  for (std::size_t i = 0; i < body; i += 4) {
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const std::uint8_t s = sextet(text[i + k]);
      if (s == kInvalid) return invalid_symbol(text[i + k], i + k);
      v = (v << 6) | s;
    }
    out.push_back(static_cast<char>(v >> 16));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
    out.push_back(static_cast<char>(v & 0xFF));
  }
  Result<void> last = decode_last_group(text, body, out);
  if (!last.ok()) return last.error();
  return out;
}

}  // namespace maradune::anonymizer
