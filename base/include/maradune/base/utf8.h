#ifndef MARADUNE_BASE_UTF8_H_
#define MARADUNE_BASE_UTF8_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace maradune::base {

// Where and how a byte string stops being UTF-8.
struct Utf8Error {
  std::size_t valid_up_to = 0;  // length of the longest valid prefix
  // Length (1 to 3) of the ill-formed sequence at valid_up_to; none when
  // the bytes end inside a sequence that could still be completed.
  std::optional<std::size_t> error_len;
};

// None when `bytes` is well-formed UTF-8, else its first fault.
std::optional<Utf8Error> check_utf8(std::string_view bytes);

// "invalid utf-8 sequence of N bytes from index I" or
// "incomplete utf-8 byte sequence from index I".
std::string utf8_error_message(const Utf8Error& error);

// The length of the character that starts at `pos` (< bytes.size()): the
// length of a well-formed sequence, else of the ill-formed bytes there as
// check_utf8 measures them, so that stepping by it always advances and
// never leaves the string.
std::size_t char_length_at(std::string_view bytes, std::size_t pos);

// The number of characters, counted with char_length_at.
std::size_t char_count(std::string_view bytes);

// The code point of the well-formed sequence of exactly `bytes`, or none.
std::optional<char32_t> decode_single_char(std::string_view bytes);

// True when every byte is below 0x80: then every byte is a character.
bool is_ascii(std::string_view bytes);

// True when `offset` is bytes.size() or no continuation byte stands there.
bool is_char_boundary(std::string_view bytes, std::size_t offset);

// True for the bytes 0x80-0xBF, which never start a character.
inline bool is_continuation_byte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the sequence a lead byte announces; 0 for a byte that
// cannot begin a character (continuation bytes, 0xC0, 0xC1, 0xF5 to 0xFF).
inline std::size_t lead_byte_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The greatest offset <= min(offset, bytes.size()) where is_char_boundary
// holds: the start of the character `offset` falls in. On well-formed text
// it looks back at most three bytes.
std::size_t floor_char_boundary(std::string_view bytes, std::size_t offset);

// The least offset >= offset where is_char_boundary holds (bytes.size()
// when offset is past the end): the start of the next character, or
// `offset` itself when one starts there.
std::size_t ceil_char_boundary(std::string_view bytes, std::size_t offset);

}  // namespace maradune::base

#endif  // MARADUNE_BASE_UTF8_H_
