#ifndef MARADUNE_ANALYZER_WORD_TOKENS_H_
#define MARADUNE_ANALYZER_WORD_TOKENS_H_

#include <unicode/umachine.h>
#include <unicode/utf8.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace maradune::analyzer {

// The built-in tokenizer's rule. A token is a maximal run of word
// characters: ASCII letters and digits, "_", Alphabetic characters and
// numbers (Nd, Nl, No) of every script. Everything else, ill-formed bytes
// included, separates tokens. Whether a character is a word character
// depends on that character alone, so the tokens around a position follow
// from the text near it.

struct TokenSpan {
  size_t start = 0;
  size_t end = 0;
  bool ascii = true;  // every character is ASCII
};

// Whether `c` (a code point) is a word character; answers for non-ASCII
// characters come from the out-of-line part.
bool is_non_ascii_token_char(UChar32 c);
inline bool is_token_char(UChar32 c) {
  if (c >= 0x80) return is_non_ascii_token_char(c);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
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
// previous position, so all calls together stay linear in the text.
class TokensBefore {
 public:
  // `text` must be well-formed UTF-8 and outlive this object.
  TokensBefore(std::string_view text, size_t count);

  // The up to `count` tokens ending at or before `pos`, in text order.
  // `pos` lies on a character boundary, at most the text's size, and is no
  // less than the previous call's.
  const std::deque<TokenSpan>& at(size_t pos);

 private:
  // A position r at or after pos_ and before `pos` from which a scan finds
  // the same `count` tokens before `pos` as the scan from pos_ would, or
  // none when reading back from `pos` reaches pos_ first.
  size_t restart_point(size_t pos) const;
  // Scans on from pos_ to `pos`, keeping the last `count` complete tokens.
  void advance_to(size_t pos);
  void keep(TokenSpan token);

  std::string_view text_;
  size_t count_;
  size_t pos_ = 0;     // scanned up to here
  bool open_ = false;  // a run of word characters reaches pos_
  TokenSpan run_;      // that run's start and ASCII-ness
  std::deque<TokenSpan> kept_;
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
  TokenSpan run;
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
