#include "word_tokens.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <bitset>

#include "maradune/analyzer/unicode_case.h"
#include "maradune/base/utf8.h"

namespace maradune::analyzer {
namespace {

// Gaps shorter than this are scanned forward; reading back costs about as
// much as the tokens it finds, so it pays only over longer gaps.
constexpr size_t kJumpBytes = 64;

constexpr size_t kNone = static_cast<size_t>(-1);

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

TokensBefore::TokensBefore(std::string_view text, size_t count) : text_(text), count_(count) {}

void TokensBefore::keep(TokenSpan token) {
  if (count_ == 0) return;
  if (kept_.size() == count_) kept_.pop_front();
  kept_.push_back(token);
}

// Why a restart is exact: in well-formed UTF-8 every character decodes the
// same whichever boundary a scan starts from, and a scan that starts just
// after a character that is not a word character is between tokens, as the
// scan from the text's start is there. So from such a point r the scan
// reports exactly the text's tokens that start at or after r. Reading back
// from `pos` over `count` complete tokens to the start r of the earliest
// one therefore finds a point from which those same tokens come out, and
// they are the last `count` that end at or before `pos`.
size_t TokensBefore::restart_point(size_t pos) const {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text_.data());
  size_t i = pos;
  size_t before = pos;
  // Whether the character ending at i is a word character; `before` is
  // set to where it starts.
  auto word_before = [&](size_t at) {
    // Well-formed text: step back over continuation bytes to the lead.
    before = base::floor_char_boundary(text_, at - 1);
    size_t next = before;
    UChar32 c;
    U8_NEXT(bytes, next, at, c);
    return c >= 0 && is_token_char(c);
  };
  auto word_at = [&](size_t at) {
    UChar32 c;
    U8_NEXT(bytes, at, text_.size(), c);
    return c >= 0 && is_token_char(c);
  };
  // A run that goes on past `pos` does not end at or before it.
  if (pos < text_.size() && word_at(pos)) {
    while (i > pos_ && word_before(i)) i = before;
  }
  for (size_t found = 0; found < count_; ++found) {
    while (i > pos_ && !word_before(i)) i = before;
    while (i > pos_ && word_before(i)) i = before;
    // The run may have begun before pos_: only the scan knows.
    if (i <= pos_) return kNone;
  }
  return i;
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
  if (open_) {
    size_t at = pos;
    UChar32 c = -1;
    if (at < text_.size()) U8_NEXT(bytes, at, text_.size(), c);
    if (at == pos || c < 0 || !is_token_char(c)) {
      open_ = false;
      run_.end = pos;
      keep(run_);
    }
  }
}

const std::deque<TokenSpan>& TokensBefore::at(size_t pos) {
  pos = std::min(pos, text_.size());
  if (pos - pos_ > kJumpBytes) {
    const size_t r = restart_point(pos);
    if (r != kNone) {
      pos_ = r;
      open_ = false;
      kept_.clear();
    }
  }
  advance_to(pos);
  return kept_;
}

}  // namespace maradune::analyzer
