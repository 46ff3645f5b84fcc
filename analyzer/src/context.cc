#include "context.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <forward_list>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "maradune/analyzer/unicode_case.h"
#include "word_tokens.h"

namespace maradune::analyzer {
namespace {

// Kept at hand by the text scan; the built-in engine reads five.
constexpr std::uint64_t kMaxScannedWindow = 64;

thread_local bool whole_text_tokens = false;

// A detection's context words in lower case, and the first of them that
// the caller also gave. Words that are their own lower case, nearly all of
// them, are read in place from the recognizer's list, which the detections
// keep alive for the whole step; the others are lowered once.
class LoweredContext {
 public:
  LoweredContext(const std::vector<std::string>& list,
                 const std::unordered_set<std::string>& requests) {
    words_.reserve(list.size());
    for (const std::string& w : list) {
      const bool ascii = std::all_of(w.begin(), w.end(), [](char c) { return (c & 0x80) == 0; });
      const bool lower_ascii =
          ascii && std::none_of(w.begin(), w.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
      const std::string* word = &w;
      if (!lower_ascii) {
        std::string lowered = lower_token(w, ascii);
        if (lowered != w) word = &owned_.emplace_front(std::move(lowered));
      }
      words_.push_back(word);
      if (request_hit_ == nullptr && requests.contains(*word)) request_hit_ = word;
    }
  }
  LoweredContext(const LoweredContext&) = delete;
  LoweredContext& operator=(const LoweredContext&) = delete;

  // The first word equal to `lowered`, or null.
  const std::string* find(std::string_view lowered) const {
    for (const std::string* w : words_) {
      if (*w == lowered) return w;
    }
    return nullptr;
  }

  // The first word equal to the lower case of `token`, which is ASCII:
  // compared byte by byte, without building the lowered token.
  const std::string* find_ascii(std::string_view token) const {
    for (const std::string* w : words_) {
      if (w->size() == token.size() &&
          std::equal(token.begin(), token.end(), w->begin(), [](char t, char c) {
            return (t >= 'A' && t <= 'Z' ? static_cast<char>(t - 'A' + 'a') : t) == c;
          })) {
        return w;
      }
    }
    return nullptr;
  }

  const std::string* request_hit() const { return request_hit_; }

 private:
  std::vector<const std::string*> words_;
  std::forward_list<std::string> owned_;  // a list, so that words_ may point into it
  const std::string* request_hit_ = nullptr;
};

// The state of one context step: the caller's words, looked up by hash so
// that many of them cost no more per detection than a few, and the lowered
// context lists met so far.
class ContextStep {
 public:
  ContextStep(const std::vector<std::string>& request_words, const ContextSettings& params)
      : params_(params) {
    requests_.reserve(request_words.size());
    for (const std::string& w : request_words) requests_.insert(unicode_lower(w));
  }

  static bool examines(const Detection& d) { return !d.context.empty() && !(d.score >= 1.0); }

  // Detections of one recognizer share its list of context words, so each
  // list is lowered once, found by its address: the detections hold the
  // lists for the whole step, so no address is reused meanwhile. Past
  // kMaxKnownLists lists (a recognizer that gives each detection a list of
  // its own) only the last one is kept, so memory stays bounded.
  const LoweredContext& context_of(const Detection& d) {
    const std::vector<std::string>* list = &d.context.get();
    auto known = by_list_.find(list);
    if (known != by_list_.end()) return *known->second;
    if (last_ != nullptr && *last_ == *list) return *lowered_;
    last_ = list;
    lowered_ = std::make_shared<const LoweredContext>(*list, requests_);
    if (by_list_.size() < kMaxKnownLists) by_list_.emplace(list, lowered_);
    return *lowered_;
  }

  // Raises `d` on a hit: the first window token equal to one of its words,
  // else the first of its words the caller gave.
  void raise(Detection& d, const LoweredContext& words, const std::string* window_hit) const {
    const std::string* hit = window_hit != nullptr ? window_hit : words.request_hit();
    if (hit == nullptr) return;
    const double old = d.score;
    const double sum = old + params_.boost;
    const double capped = std::isnan(sum) ? 1.0 : std::min(sum, 1.0);
    const double raised = capped < params_.min_score ? params_.min_score : capped;
    if (d.explanation) {
      d.explanation->context_gain = raised - old;
      d.explanation->context_word = *hit;
      d.explanation->score = raised;
    }
    d.score = raised;
  }

 private:
  const ContextSettings& params_;
  static constexpr size_t kMaxKnownLists = 256;

  std::unordered_set<std::string> requests_;
  std::unordered_map<const std::vector<std::string>*, std::shared_ptr<const LoweredContext>>
      by_list_;
  const std::vector<std::string>* last_ = nullptr;
  std::shared_ptr<const LoweredContext> lowered_;
};

// The window of `d` in a token list, as index ranges: up to `tokens_before`
// tokens ending at or before d.start, then up to `tokens_after` tokens from
// the first one starting at or after d.end. Tokens are in text order and do
// not overlap, so both bounds are found by binary search.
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
                 const ContextSettings& params) {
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

const std::string* window_hit(const Detection& d, const std::vector<Token>& tokens,
                              const Window& w, const LoweredContext& words) {
  for (const auto& [begin, end] :
       {std::pair{w.before_begin, w.before_end}, std::pair{w.after_begin, w.after_end}}) {
    for (size_t i = begin; i < end; ++i) {
      const Token& tok = tokens[i];
      // Only a stage breaking the token order could put an overlapping
      // token here; such a token never counts.
      if (overlaps(tok, d)) continue;
      if (const std::string* hit = words.find(tok.lowercase)) return hit;
    }
  }
  return nullptr;
}

}  // namespace

namespace {

std::vector<Detection*> pointers_to(std::vector<Detection>& detections) {
  std::vector<Detection*> pointers;
  pointers.reserve(detections.size());
  for (Detection& d : detections) pointers.push_back(&d);
  return pointers;
}

}  // namespace

void enhance_with_context(const std::vector<Detection*>& detections,
                          const std::vector<Token>& tokens,
                          const std::vector<std::string>& request_words,
                          const ContextSettings& params) {
  ContextStep step(request_words, params);
  for (Detection* d : detections) {
    if (!ContextStep::examines(*d)) continue;
    const LoweredContext& words = step.context_of(*d);
    step.raise(*d, words, window_hit(*d, tokens, window_of(*d, tokens, params), words));
  }
}

void enhance_with_context(std::vector<Detection>& detections, const std::vector<Token>& tokens,
                          const std::vector<std::string>& request_words,
                          const ContextSettings& params) {
  enhance_with_context(pointers_to(detections), tokens, request_words, params);
}

bool context_fits_text_scan(const ContextSettings& params) {
  return params.tokens_after == 0 && params.tokens_before <= kMaxScannedWindow;
}

void enhance_with_context_in_text(const std::vector<Detection*>& detections,
                                  std::string_view text,
                                  const std::vector<std::string>& request_words,
                                  const ContextSettings& params) {
  ContextStep step(request_words, params);
  // The scan reads the text once from front to back, so the detections are
  // visited in order of their starts; each is judged on its own, so the
  // order does not change any result.
  std::vector<Detection*> order;
  for (Detection* d : detections) {
    if (ContextStep::examines(*d)) order.push_back(d);
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const Detection* a, const Detection* b) { return a->start < b->start; });
  TokensBefore scan(text, static_cast<size_t>(params.tokens_before));
  // ASCII tokens are compared in place. Detections close together share
  // most of their windows, so the lowered forms of the last window's other
  // tokens, by start, are kept for the next.
  std::vector<std::pair<size_t, std::string>> lowered, next;
  for (Detection* examined : order) {
    Detection& d = *examined;
    const LoweredContext& words = step.context_of(d);
    next.clear();
    const std::string* hit = nullptr;
    for (const TokenSpan& span : scan.at(d.start)) {
      const std::string_view token = text.substr(span.start, span.end - span.start);
      if (span.ascii) {
        if (hit == nullptr) hit = words.find_ascii(token);
        continue;
      }
      auto known = std::find_if(lowered.begin(), lowered.end(),
                                [&](const auto& entry) { return entry.first == span.start; });
      const std::string& form = next.emplace_back(
          span.start, known != lowered.end() ? std::move(known->second) : lower_token(token, false)).second;
      if (hit == nullptr) hit = words.find(form);
    }
    std::swap(lowered, next);
    step.raise(d, words, hit);
  }
}

void enhance_with_context_in_text(std::vector<Detection>& detections, std::string_view text,
                                  const std::vector<std::string>& request_words,
                                  const ContextSettings& params) {
  enhance_with_context_in_text(pointers_to(detections), text, request_words, params);
}

ScopedWholeTextTokens::ScopedWholeTextTokens() : previous_(whole_text_tokens) {
  whole_text_tokens = true;
}

ScopedWholeTextTokens::~ScopedWholeTextTokens() { whole_text_tokens = previous_; }

bool ScopedWholeTextTokens::active() { return whole_text_tokens; }

}  // namespace maradune::analyzer
