#include "word_tokens.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <bitset>

#include "maradune/analyzer/unicode_case.h"
#include "maradune/base/utf8.h"

namespace maradune::analyzer {
namespace {

// Gaps shorter than this are scanned forward: reading back passes the
// window's tokens even where most lie before the gap, and fails where the
// gap holds fewer than the window.
constexpr size_t kJumpBytes = 32;

bool is_letter_or_number(UChar32 c) {
  if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
  const int8_t category = u_charType(c);
  return category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER ||
         category == U_OTHER_NUMBER;
}

// The answers for the Basic Multilingual Plane, looked up on first use:
// two property queries per character cost more than the rest of a scan.
const std::bitset<0x10000>& bmp_token_chars() {
  static const std::bitset<0x10000>* const table = [] {
    auto* bits = new std::bitset<0x10000>;
    for (UChar32 c = 0; c < 0x10000; ++c) (*bits)[c] = is_letter_or_number(c);
    return bits;
  }();
  return *table;
}

}  // namespace

// Letters and numbers of every script, but not the combining marks and
// joiners that the pattern classes count.
bool is_non_ascii_token_char(UChar32 c) {
  if (c < 0x10000) return bmp_token_chars()[static_cast<size_t>(c)];
  return is_letter_or_number(c);
}

// ASCII case folding is exact for pure-ASCII text and spares the general
// mapper's setup for the common token.
std::string lower_token(std::string_view token, bool ascii) {
  if (!ascii) return unicode_lower(token);
  std::string out(token);
  for (char& ch : out) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return out;
}

namespace {

// Whether the non-ASCII character ending at `at` in well-formed `text` is
// a word character; `start` is set to where it begins.
bool non_ascii_word_char_before(std::string_view text, size_t at, size_t* start) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  size_t lead = base::floor_char_boundary(text, at - 1);
  *start = lead;
  UChar32 c;
  U8_NEXT(bytes, lead, at, c);
  return c >= 0 && is_token_char(c);
}

// Reads back from `i` over the characters of well-formed `text` that are
// word characters if `word`, else over those that are not, stopping at
// `floor`; returns where it stops. Clears `ascii` when it passes a
// non-ASCII character. A byte below 0x80 is a whole character, and most
// text is ASCII.
template <bool word>
size_t read_back_over(std::string_view text, size_t i, size_t floor, bool* ascii) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  while (i > floor) {
    const uint8_t last = bytes[i - 1];
    if (last < 0x80) {
      if (kAsciiTokenChars[last] != word) break;
      --i;
    } else {
      size_t start;
      if (non_ascii_word_char_before(text, i, &start) != word) break;
      *ascii = false;
      i = start;
    }
  }
  return i;
}

// Whether a word character starts at `at` (< text.size()).
inline bool word_char_at(std::string_view text, size_t at) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  UChar32 c;
  U8_NEXT(bytes, at, text.size(), c);
  return c >= 0 && is_token_char(c);
}

}  // namespace

// Tokens are separated from each other, so a text of n bytes holds at most
// n / 2 + 1 of them; the window need not be larger.
TokensBefore::TokensBefore(std::string_view text, size_t count)
    : text_(text), window_(std::min(count, text.size() / 2 + 1)), capacity_(3 * window_) {
  if (window_ <= kInlineWindow) {
    buf_ = inline_.data();
  } else {
    heap_ = std::make_unique<TokenSpan[]>(capacity_);
    buf_ = heap_.get();
  }
}

void TokensBefore::keep(TokenSpan token) {
  if (end_ == capacity_) {
    // Slides the kept tokens to the front, which leaves room for at least
    // two windows more.
    std::copy(buf_ + begin_, buf_ + end_, buf_);
    end_ -= begin_;
    begin_ = 0;
  }
  buf_[end_++] = token;
  if (end_ - begin_ > window_) ++begin_;
}

// Why reading back is exact: in well-formed UTF-8 every character decodes
// the same whichever boundary a scan starts from, and a scan that starts
// just after a character that is not a word character is between tokens,
// as the scan from the text's start is there. So from such a point r the
// scan reports exactly the text's tokens that start at or after r. Reading
// back from `pos` over `window_` complete tokens to the start r of the
// earliest one therefore finds the tokens such a scan would report before
// `pos`, and they are the last `window_` that end at or before it.
bool TokensBefore::read_back(size_t pos) {
  size_t i = pos;
  // A run that goes on past `pos` does not end at or before it; the scan
  // at `pos` is inside it.
  TokenSpan run{pos, pos, true};
  if (pos < text_.size() && word_char_at(text_, pos)) {
    i = read_back_over<true>(text_, i, pos_, &run.ascii);
    run.start = run.end = i;
  }
  // The tokens found go, last first, into the window clear of the kept
  // ones, so that those stay as they are if the reading fails.
  const size_t region = begin_ >= window_ ? 0 : 2 * window_;
  for (size_t n = window_; n > 0; --n) {
    bool unused;
    i = read_back_over<false>(text_, i, pos_, &unused);
    TokenSpan token{i, i, true};
    i = read_back_over<true>(text_, i, pos_, &token.ascii);
    if (i <= pos_) return false;
    token.start = i;
    buf_[region + n - 1] = token;
  }
  pos_ = pos;
  open_ = run.start < pos;
  run_ = run;
  begin_ = region;
  end_ = region + window_;
  return true;
}

void TokensBefore::advance_to(size_t pos) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text_.data());
  size_t i = pos_;
  while (i < pos) {
    const size_t at = i;
    UChar32 c;
    U8_NEXT(bytes, i, text_.size(), c);
    if (scan_step(c, at, open_, run_)) keep(run_);
  }
  pos_ = pos;
  // A run that stops at `pos` is a complete token ending there.
  if (open_ && (pos == text_.size() || !word_char_at(text_, pos))) {
    open_ = false;
    run_.end = pos;
    keep(run_);
  }
}

std::span<const TokenSpan> TokensBefore::at(size_t pos) {
  if (window_ == 0) return {};
  pos = std::min(pos, text_.size());
  if (pos - pos_ <= kJumpBytes || !read_back(pos)) advance_to(pos);
  return {buf_ + begin_, end_ - begin_};
}

}  // namespace maradune::analyzer
