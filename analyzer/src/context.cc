#include "context.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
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
// the caller also gave.
struct LoweredContext {
  std::vector<SharedString> words;
  std::optional<SharedString> request_hit;

  const SharedString* find(std::string_view token) const {
    for (const SharedString& w : words) {
      if (w.get() == token) return &w;
    }
    return nullptr;
  }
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
    if (known != by_list_.end()) return known->second;
    if (last_ != nullptr && *last_ == *list) return lowered_;
    last_ = list;
    lowered_.words.clear();
    lowered_.request_hit.reset();
    for (const std::string& w : *list) {
      const bool ascii = std::all_of(w.begin(), w.end(), [](char c) { return (c & 0x80) == 0; });
      SharedString& word = lowered_.words.emplace_back(lower_token(w, ascii));
      if (!lowered_.request_hit && requests_.contains(word.get())) lowered_.request_hit = word;
    }
    if (by_list_.size() < kMaxKnownLists) by_list_.emplace(list, lowered_);
    return lowered_;
  }

  // Raises `d` on a hit: the first window token equal to one of its words,
  // else the first of its words the caller gave.
  void raise(Detection& d, const LoweredContext& words, const SharedString* window_hit) const {
    const SharedString* hit = window_hit;
    if (hit == nullptr && words.request_hit) hit = &*words.request_hit;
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
  std::unordered_map<const std::vector<std::string>*, LoweredContext> by_list_;
  const std::vector<std::string>* last_ = nullptr;
  LoweredContext lowered_;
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

const SharedString* window_hit(const Detection& d, const std::vector<Token>& tokens,
                               const Window& w, const LoweredContext& words) {
  for (const auto& [begin, end] :
       {std::pair{w.before_begin, w.before_end}, std::pair{w.after_begin, w.after_end}}) {
    for (size_t i = begin; i < end; ++i) {
      const Token& tok = tokens[i];
      // Only a stage breaking the token order could put an overlapping
      // token here; such a token never counts.
      if (overlaps(tok, d)) continue;
      if (const SharedString* hit = words.find(tok.lowercase)) return hit;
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
  // Detections close together share most of their windows, so the lowered
  // forms of the last window's tokens, by start, are kept for the next.
  std::vector<std::pair<size_t, std::string>> lowered, next;
  for (Detection* examined : order) {
    Detection& d = *examined;
    const LoweredContext& words = step.context_of(d);
    next.clear();
    for (const TokenSpan& span : scan.at(d.start)) {
      auto known = std::find_if(lowered.begin(), lowered.end(),
                                [&](const auto& entry) { return entry.first == span.start; });
      next.emplace_back(span.start,
                        known != lowered.end()
                            ? std::move(known->second)
                            : lower_token(text.substr(span.start, span.end - span.start),
                                          span.ascii));
    }
    std::swap(lowered, next);
    const SharedString* hit = nullptr;
    for (const auto& [start, form] : lowered) {
      if ((hit = words.find(form)) != nullptr) break;
    }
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
