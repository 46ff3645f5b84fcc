#include "context.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string_view>

#include "maradune/analyzer/unicode_case.h"

namespace maradune::analyzer {
namespace {

std::vector<std::string> lower_all(const std::vector<std::string>& words) {
  std::vector<std::string> lowered;
  lowered.reserve(words.size());
  for (const std::string& w : words) lowered.push_back(unicode_lower(w));
  return lowered;
}

bool contains(const std::vector<std::string>& words, std::string_view word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// The tokens searched for `d`'s context words, as index ranges into the
// token list: up to `tokens_before` tokens ending at or before d.start,
// then up to `tokens_after` tokens from the first one starting at or after
// d.end. Tokens are in text order and do not overlap, so both bounds are
// found by binary search.
struct Window {
  size_t before_begin, before_end;
  size_t after_begin, after_end;
};

// The number of leading tokens for which `pred` holds; `pred` must hold
// for a prefix of the list.
template <typename Pred>
size_t count_prefix(const std::vector<Token>& tokens, Pred pred) {
  return static_cast<size_t>(std::partition_point(tokens.begin(), tokens.end(), pred) -
                             tokens.begin());
}

Window window_of(const Detection& d, const std::vector<Token>& tokens,
                 const ContextParams& params) {
  const size_t n = tokens.size();
  const size_t y = count_prefix(tokens, [&](const Token& tok) { return tok.end <= d.start; });
  const size_t t = count_prefix(tokens, [&](const Token& tok) { return tok.start < d.end; });
  // Clamped before adding, so neither count can overflow.
  const uint64_t before = std::min<uint64_t>(params.tokens_before, y);
  const uint64_t after = std::min<uint64_t>(params.tokens_after, n - t);
  return {y - static_cast<size_t>(before), y, t, t + static_cast<size_t>(after)};
}

bool overlaps(const Token& tok, const Detection& d) {
  return tok.start < d.end && d.start < tok.end;
}

// The lower-cased word that raises `d`, if any: a window token equal to one
// of `d_words` first, else the first of `d_words` that the caller also gave.
std::optional<std::string> find_hit(const Detection& d, const std::vector<Token>& tokens,
                                    const Window& w, const std::vector<std::string>& d_words,
                                    const std::vector<std::string>& request_words) {
  for (const auto& [begin, end] :
       {std::pair{w.before_begin, w.before_end}, std::pair{w.after_begin, w.after_end}}) {
    for (size_t i = begin; i < end; ++i) {
      const Token& tok = tokens[i];
      // Only a stage breaking the token order could put an overlapping
      // token here; such a token never counts.
      if (overlaps(tok, d)) continue;
      if (contains(d_words, tok.lowercase)) return tok.lowercase;
    }
  }
  for (const std::string& word : d_words) {
    if (contains(request_words, word)) return word;
  }
  return std::nullopt;
}

double raised_score(double old, const ContextParams& params) {
  const double sum = old + params.boost;
  const double capped = std::isnan(sum) ? 1.0 : std::min(sum, 1.0);
  return capped < params.min_score ? params.min_score : capped;
}

}  // namespace

void enhance_with_context(std::vector<Detection>& detections, const std::vector<Token>& tokens,
                          const std::vector<std::string>& request_words,
                          const ContextParams& params) {
  const std::vector<std::string> lowered_requests = lower_all(request_words);
  // Detections of one recognizer share its context words and usually come
  // in a row, so the last lowered list is kept for reuse.
  std::vector<std::string> last_context;
  std::vector<std::string> d_words;
  for (Detection& d : detections) {
    if (d.context.empty() || d.score >= 1.0) continue;
    const Window w = window_of(d, tokens, params);
    if (w.before_begin == w.before_end && w.after_begin == w.after_end &&
        lowered_requests.empty()) {
      continue;
    }
    if (d.context != last_context) {
      last_context = d.context;
      d_words = lower_all(d.context);
    }
    std::optional<std::string> hit = find_hit(d, tokens, w, d_words, lowered_requests);
    if (!hit) continue;
    const double old = d.score;
    const double raised = raised_score(old, params);
    if (d.explanation) {
      d.explanation->context_gain = raised - old;
      d.explanation->context_word = std::move(*hit);
      d.explanation->score = raised;
    }
    d.score = raised;
  }
}

}  // namespace maradune::analyzer
