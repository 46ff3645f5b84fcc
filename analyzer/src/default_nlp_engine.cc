#include "maradune/analyzer/default_nlp_engine.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "maradune/analyzer/unicode_case.h"

namespace maradune::analyzer {
namespace {

constexpr std::string_view kStopWords[] = {
    "a", "an", "and", "are", "as", "at", "be", "by", "for", "from", "has", "he",
    "in", "is", "it", "its", "of", "on", "that", "the", "to", "was", "were", "will",
    "with", "my", "your", "his", "her", "our", "their", "this", "these", "those",
};

// A character of a token: letters and numbers of every script and "_",
// but not the combining marks and joiners that the pattern classes count.
bool is_token_char(UChar32 c) {
  if (c < 0x80) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '_';
  }
  if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
  const int8_t category = u_charType(c);
  return category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER ||
         category == U_OTHER_NUMBER;
}

// ASCII case folding is exact for pure-ASCII text and spares the general
// mapper's setup for the common token.
std::string lower_token(std::string_view text, bool ascii) {
  if (!ascii) return unicode_lower(text);
  std::string out(text);
  for (char& ch : out) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return out;
}

}  // namespace

std::unordered_set<std::string_view> default_stop_words() {
  std::unordered_set<std::string_view> words;
  words.reserve(std::size(kStopWords));
  words.insert(std::begin(kStopWords), std::end(kStopWords));
  return words;
}

DefaultNlpEngine::DefaultNlpEngine() : stop_words_(default_stop_words()) {}

NlpOutput DefaultNlpEngine::process(std::string_view text, std::string_view language) const {
  NlpOutput out;
  // English prose averages a token per six bytes or so; reserving that
  // spares most of the regrowth of a long list.
  out.tokens.reserve(text.size() / 6 + 1);
  out.language = std::string(language);
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const size_t size = text.size();

  auto emit = [&](size_t start, size_t end, bool ascii) {
    Token token;
    token.text = std::string(text.substr(start, end - start));
    token.lowercase = lower_token(token.text, ascii);
    token.is_stop_word = stop_words_.contains(token.lowercase);
    token.start = start;
    token.end = end;
    out.tokens.push_back(std::move(token));
  };

  bool in_token = false;
  bool ascii = true;
  size_t token_start = 0;
  size_t i = 0;
  while (i < size) {
    const size_t at = i;
    UChar32 c;
    // Advances past one code point, or past the maximal ill-formed subpart
    // (c < 0), never beyond `size`.
    U8_NEXT(bytes, i, size, c);
    const bool word = c >= 0 && is_token_char(c);
    if (word && !in_token) {
      in_token = true;
      ascii = true;
      token_start = at;
    } else if (!word && in_token) {
      in_token = false;
      emit(token_start, at, ascii);
    }
    if (word && c >= 0x80) ascii = false;
  }
  if (in_token) emit(token_start, size, ascii);
  return out;
}

}  // namespace maradune::analyzer
