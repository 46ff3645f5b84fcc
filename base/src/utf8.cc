/*
 * Validates and walks UTF-8 through step_at, which reports the length of the sequence at a
 * position, whether it is well-formed and whether only the end of input broke it. check_utf8 turns
 * that into a Utf8Error, and char_length_at, char_count and decode_single_char reuse the same
 * step; the boundary helpers only test for continuation bytes.
 */
#include "maradune/base/utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace maradune::base {
namespace {

// The allowed range of the byte after a lead byte; it excludes overlong
// forms, surrogates and code points above U+10FFFF.
bool second_byte_fits(unsigned char lead, unsigned char b) {
  // Example: E0 80 80 would spell U+0000 in three bytes, so after E0 only A0 to BF may follow; ED
  // stops at 9F before the surrogates, and F4 stops at 8F, past which code points exceed U+10FFFF.
  switch (lead) {
    case 0xE0: return b >= 0xA0 && b <= 0xBF;
    case 0xED: return b >= 0x80 && b <= 0x9F;
    case 0xF0: return b >= 0x90 && b <= 0xBF;
    case 0xF4: return b >= 0x80 && b <= 0x8F;
    default: return is_continuation_byte(b);
  }
}

struct Step {
  std::size_t length;  // bytes consumed
  bool valid;          // a well-formed character
  bool truncated;      // invalid only because the bytes ran out
};

// The length is at least 1, so callers advancing by it always progress. On failure it counts the
// bytes before the breaking one: E2 28 gives 1 byte; E2 82 at the end of input gives 2 bytes,
// truncated.
Step step_at(std::string_view bytes, std::size_t pos) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = at(pos);
  const std::size_t width = lead_byte_length(lead);
  if (width == 1) return {1, true, false};
  if (width == 0) return {1, false, false};
  const std::size_t available = bytes.size() - pos;
  for (std::size_t k = 1; k < width; ++k) {
    if (k >= available) return {k, false, true};
    const bool fits = k == 1 ? second_byte_fits(lead, at(pos + 1)) : is_continuation_byte(at(pos + k));
    if (!fits) return {k, false, false};
  }
  return {width, true, false};
}

// True when the eight bytes at `p` are all ASCII: most text is, and this
// lets a check take them in one step.
bool eight_ascii_bytes(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return (word & 0x8080808080808080ULL) == 0;
}

}  // namespace

std::optional<Utf8Error> check_utf8(std::string_view bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    // The eight-byte skip needs eight bytes left; shorter tails go through step_at.
    if (bytes.size() - pos >= 8 && eight_ascii_bytes(bytes.data() + pos)) {
      pos += 8;
      continue;
    }
    const Step step = step_at(bytes, pos);
    if (!step.valid) {
      Utf8Error error;
      error.valid_up_to = pos;
      // A truncated sequence leaves error_len empty, which utf8_error_message reports as
      // incomplete rather than invalid.
      if (!step.truncated) error.error_len = step.length;
      return error;
    }
    pos += step.length;
  }
  return std::nullopt;
}

bool is_ascii(std::string_view bytes) {
  std::size_t pos = 0;
  for (; bytes.size() - pos >= 8; pos += 8) {
    if (!eight_ascii_bytes(bytes.data() + pos)) return false;
  }
  for (; pos < bytes.size(); ++pos) {
    if (static_cast<unsigned char>(bytes[pos]) >= 0x80) return false;
  }
  return true;
}

std::string utf8_error_message(const Utf8Error& error) {
  if (error.error_len.has_value()) {
    return "invalid utf-8 sequence of " + std::to_string(*error.error_len) + " bytes from index " +
           std::to_string(error.valid_up_to);
  }
  return "incomplete utf-8 byte sequence from index " + std::to_string(error.valid_up_to);
}

std::size_t char_length_at(std::string_view bytes, std::size_t pos) {
  return step_at(bytes, pos).length;
}

std::size_t char_count(std::string_view bytes) {
  std::size_t count = 0;
  // Ill-formed bytes are counted too, one character per failed step.
  for (std::size_t pos = 0; pos < bytes.size(); pos += char_length_at(bytes, pos)) ++count;
  return count;
}

std::optional<char32_t> decode_single_char(std::string_view bytes) {
  if (bytes.empty()) return std::nullopt;
  const Step step = step_at(bytes, 0);
  if (!step.valid || step.length != bytes.size()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(bytes[0]);
  static constexpr unsigned char kLeadMask[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  // Example: E2 82 AC gives 0x2 from the lead, then (0x2 << 12) | (0x02 << 6) | 0x2C = 0x20AC.
  char32_t cp = lead & kLeadMask[step.length];
  for (std::size_t i = 1; i < step.length; ++i) {
    cp = (cp << 6) | (static_cast<unsigned char>(bytes[i]) & 0x3F);
  }
  return cp;
}

bool is_char_boundary(std::string_view bytes, std::size_t offset) {
  // The end of the text counts as a boundary; no offset past it does.
  if (offset == bytes.size()) return true;
  if (offset > bytes.size()) return false;
  return !is_continuation_byte(static_cast<unsigned char>(bytes[offset]));
}

// Offsets past the end come back as the end.
std::size_t ceil_char_boundary(std::string_view bytes, std::size_t offset) {
  while (offset < bytes.size() && !is_char_boundary(bytes, offset)) ++offset;
  return std::min(offset, bytes.size());
}

std::size_t floor_char_boundary(std::string_view bytes, std::size_t offset) {
  offset = std::min(offset, bytes.size());
  while (offset > 0 && !is_char_boundary(bytes, offset)) --offset;
  return offset;
}

}  // namespace maradune::base
