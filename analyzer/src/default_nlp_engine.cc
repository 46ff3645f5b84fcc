#include "default_nlp_engine.h"

#include <cstddef>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "word_tokens.h"

namespace maradune::analyzer {
namespace {

constexpr std::string_view kStopWords[] = {
    "a", "an", "and", "are", "as", "at", "be", "by", "for", "from", "has", "he",
    "in", "is", "it", "its", "of", "on", "that", "the", "to", "was", "were", "will",
    "with", "my", "your", "his", "her", "our", "their", "this", "these", "those",
};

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
  out.language = std::string(language);
  // Lower-cased forms that differ from their token and from every stop
  // word go into one buffer, in token order; the tokens point into it once
  // it is complete and can no longer move.
  std::string lowered_forms;
  std::vector<std::pair<size_t, size_t>> pending;  // token index, form length
  // Counted first: a list grown as it fills would, while it regrows, hold
  // up to three times the room the tokens need.
  size_t count = 0;
  for_each_token(text, [&](const TokenSpan&) { ++count; });
  out.tokens.reserve(count);
  for_each_token(text, [&](const TokenSpan& span) {
    Token& token = out.tokens.emplace_back();
    token.text = text.substr(span.start, span.end - span.start);
    token.start = span.start;
    token.end = span.end;
    const std::string lowered = lower_token(token.text, span.ascii);
    auto stop = stop_words_.find(lowered);
    token.is_stop_word = stop != stop_words_.end();
    if (token.is_stop_word) {
      token.lowercase = *stop;  // static storage
    } else if (lowered == token.text) {
      token.lowercase = token.text;
    } else {
      lowered_forms += lowered;
      pending.emplace_back(out.tokens.size() - 1, lowered.size());
    }
  });
  out.token_texts = std::move(lowered_forms);
  size_t offset = 0;
  for (const auto& [index, length] : pending) {
    out.tokens[index].lowercase = std::string_view(out.token_texts.data() + offset, length);
    offset += length;
  }
  return out;
}

}  // namespace maradune::analyzer
