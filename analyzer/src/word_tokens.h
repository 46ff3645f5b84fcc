#ifndef MARADUNE_ANALYZER_WORD_TOKENS_H_
#define MARADUNE_ANALYZER_WORD_TOKENS_H_

#include <unicode/umachine.h>
#include <unicode/utf8.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace maradune::analyzer {

// The built-in tokenizer's rule. A token is a maximal run of word
// characters: ASCII letters and digits, "_", Alphabetic characters and
// numbers (Nd, Nl, No) of every script. Everything else, ill-formed bytes
// included, separates tokens. Whether a character is a word character
// depends on that character alone, so the tokens around a position follow
// from the text near it.

// Plain data, so that a buffer of them costs nothing until filled.
struct TokenSpan {
  size_t start;
  size_t end;
  bool ascii;  // every character is ASCII
};

// The ASCII word characters, by byte value.
inline constexpr std::array<bool, 128> kAsciiTokenChars = [] {
  std::array<bool, 128> table{};
  for (int c = 0; c < 128; ++c) {
    table[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
  }
  return table;
}();

// Whether `c` (a code point) is a word character; answers for non-ASCII
// characters come from the out-of-line part.
bool is_non_ascii_token_char(UChar32 c);
inline bool is_token_char(UChar32 c) {
  if (c >= 0x80) return is_non_ascii_token_char(c);
  return kAsciiTokenChars[static_cast<size_t>(c)];
}

// The full Unicode lower case of a token; `ascii` tells that it is ASCII.
std::string lower_token(std::string_view token, bool ascii);

// Calls `emit(TokenSpan)` for each token of `text`, in text order.
template <typename Emit>
void for_each_token(std::string_view text, Emit&& emit);

// The tokens that end at or before each of a rising sequence of positions,
// read from the text near each position rather than from the whole text:
// exactly the last `count` of those that for_each_token() would report.
// Where positions lie far apart only the text just before each is read;
// however they lie, no call reads more than twice the bytes since the
// previous position, so all calls together stay linear in the text. A
// window of up to eight tokens is kept in the object itself; a larger one
// takes room for three times min(count, text.size() / 2 + 1) tokens.
class TokensBefore {
 public:
  // `text` must be well-formed UTF-8 and outlive this object.
  TokensBefore(std::string_view text, size_t count);
  TokensBefore(const TokensBefore&) = delete;
  TokensBefore& operator=(const TokensBefore&) = delete;

  // The up to `count` tokens ending at or before `pos`, in text order,
  // valid until the next call. `pos` lies on a character boundary, at most
  // the text's size, and is no less than the previous call's.
  std::span<const TokenSpan> at(size_t pos);

 private:
  // Reads back from `pos` to the start of the `window_`-th token before it
  // and takes those tokens and the state of a scan at `pos`. Returns false,
  // changing nothing, when it reaches pos_ first: the run there may have
  // begun earlier, and only the scan knows.
  bool read_back(size_t pos);
  // Scans on from pos_ to `pos`, keeping the last `window_` complete tokens.
  void advance_to(size_t pos);
  void keep(TokenSpan token);

  // The kept tokens are buf_[begin_, end_), at most window_ of them, in a
  // buffer of three windows: one more window always lies clear of them.
  static constexpr size_t kInlineWindow = 8;

  std::string_view text_;
  size_t window_;      // count, or fewer where the text cannot hold more tokens
  size_t pos_ = 0;     // scanned up to here
  bool open_ = false;  // a run of word characters reaches pos_
  TokenSpan run_{};    // that run's start and ASCII-ness
  std::array<TokenSpan, 3 * kInlineWindow> inline_;  // left unset until used
  std::unique_ptr<TokenSpan[]> heap_;  // when the window does not fit inline_
  TokenSpan* buf_;
  size_t capacity_;
  size_t begin_ = 0;
  size_t end_ = 0;
};

// One step of a forward scan over the character `c` (negative for an
// ill-formed subpart) that starts at byte `at`. Returns true when the step
// ends the run in `run`, which then ends at `at`.
inline bool scan_step(UChar32 c, size_t at, bool& open, TokenSpan& run) {
  const bool word = c >= 0 && is_token_char(c);
  bool closed = false;
  if (word && !open) {
    open = true;
    run = {at, at, true};
  } else if (!word && open) {
    open = false;
    run.end = at;
    closed = true;
  }
  if (word && c >= 0x80) run.ascii = false;
  return closed;
}

template <typename Emit>
void for_each_token(std::string_view text, Emit&& emit) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const size_t size = text.size();
  bool open = false;
  TokenSpan run{};
  size_t i = 0;
  while (i < size) {
    const size_t at = i;
    UChar32 c;
    // Advances past one code point, or past the maximal ill-formed subpart
    // (c < 0), never beyond `size`.
    U8_NEXT(bytes, i, size, c);
    if (scan_step(c, at, open, run)) emit(run);
  }
  if (open) {
    run.end = size;
    emit(run);
  }
}

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_WORD_TOKENS_H_
