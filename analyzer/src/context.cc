#include "context.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <forward_list>
#include <optional>
#include <span>
#include <unordered_set>

#include "interruption.h"
#include "maradune/base/utf8.h"
#include "maradune/analyzer/unicode_case.h"
#include "word_tokens.h"

namespace maradune::analyzer {
namespace {

// Kept at hand by the text scan; the built-in engine reads five.
constexpr std::uint64_t kMaxScannedWindow = 64;

// Whether the lower case of `text` is ASCII. Among the non-ASCII
// characters only the Kelvin sign lowers to ASCII ("k"), and each
// character lowers on its own but for final sigma, which stays Greek.
bool lowers_to_ascii(std::string_view text) {
  static constexpr std::string_view kKelvinSign = "\u212A";
  for (size_t i = 0; i < text.size(); ++i) {
    if ((text[i] & 0x80) == 0) continue;
    if (text.substr(i, kKelvinSign.size()) != kKelvinSign) return false;
    i += kKelvinSign.size() - 1;
  }
  return true;
}

bool is_lower_ascii(const std::string& word) {
  return std::all_of(word.begin(), word.end(),
                     [](char c) { return (c & 0x80) == 0 && !(c >= 'A' && c <= 'Z'); });
}

// A detection's context words in lower case, and the first of them that
// the caller also gave. A list whose words are all lower-case ASCII, as
// nearly every recognizer's is, is read in place. The words of other lists
// are lowered when first compared, and only where they could match: the
// lower case of an ASCII token is ASCII, so it never equals a word whose
// lower case is not. The recognizers' lists outlive the step, the
// detections holding them.
class LoweredContext {
 public:
  LoweredContext(const std::vector<std::string>& list,
                 const std::unordered_set<std::string>& requests)
      : list_(&list),
        requests_(&requests),
        plain_(std::all_of(list.begin(), list.end(), is_lower_ascii)) {
    if (plain_) return;
    words_.reserve(list.size());
    for (const std::string& w : list) {
      const bool ascii_form = lowers_to_ascii(w);
      words_.push_back({is_lower_ascii(w) ? &w : nullptr, ascii_form});
      if (!ascii_form) non_ascii_forms_ = true;
    }
  }
  LoweredContext(const LoweredContext&) = delete;
  LoweredContext& operator=(const LoweredContext&) = delete;

  const std::vector<std::string>* list() const { return list_; }

  // The first word equal to the lower case of `token`, which is ASCII:
  // compared byte by byte, without building the lowered token.
  const std::string* find_ascii(std::string_view token) {
    auto same = [&](const std::string& w) {
      return w.size() == token.size() &&
             std::equal(token.begin(), token.end(), w.begin(), [](char t, char c) {
               return (t >= 'A' && t <= 'Z' ? static_cast<char>(t - 'A' + 'a') : t) == c;
             });
    };
    if (plain_) {
      for (const std::string& w : *list_) {
        if (same(w)) return &w;
      }
      return nullptr;
    }
    for (size_t i = 0; i < words_.size(); ++i) {
      if (words_[i].ascii_form && same(form(i))) return &form(i);
    }
    return nullptr;
  }

  // Whether some word may equal the lower case of `token`, which is not
  // ASCII; when not, the token need not be lowered.
  bool may_match_non_ascii(std::string_view token) const {
    return non_ascii_forms_ || lowers_to_ascii(token);
  }

  // The first word equal to `lowered`, the lower case of a token, or null.
  const std::string* find(std::string_view lowered) {
    if (plain_) {
      for (const std::string& w : *list_) {
        if (w == lowered) return &w;
      }
      return nullptr;
    }
    for (size_t i = 0; i < words_.size(); ++i) {
      if (form(i) == lowered) return &form(i);
    }
    return nullptr;
  }

  // The first word, in list order, that the caller also gave, or null.
  const std::string* request_hit() {
    if (requests_->empty()) return nullptr;
    if (!request_hit_) {
      request_hit_ = nullptr;
      for (size_t i = 0; i < list_->size(); ++i) {
        const std::string& word = plain_ ? (*list_)[i] : form(i);
        if (requests_->contains(word)) {
          request_hit_ = &word;
          break;
        }
      }
    }
    return *request_hit_;
  }

 private:
  struct Word {
    const std::string* form;  // the lowered word, once needed
    bool ascii_form;          // whether that is ASCII
  };

  // The lower case of word `i` of a list that is not plain.
  const std::string& form(size_t i) {
    Word& word = words_[i];
    if (word.form == nullptr) {
      const std::string& w = (*list_)[i];
      std::string lowered = lower_token(w, base::is_ascii(w));
      word.form = lowered == w ? &w : &owned_.emplace_front(std::move(lowered));
    }
    return *word.form;
  }

  const std::vector<std::string>* list_;
  const std::unordered_set<std::string>* requests_;
  bool plain_;                   // every word is lower-case ASCII
  bool non_ascii_forms_ = false;  // some word's lower case is not ASCII
  std::vector<Word> words_;      // unless plain_
  std::forward_list<std::string> owned_;  // a list, so that words_ may point into it
  std::optional<const std::string*> request_hit_;  // once looked up
};

// The state of one context step: the caller's words, looked up by hash so
// that many of them cost no more per detection than a few, the lowered
// context lists met most recently, and the explanations raised most
// recently.
class ContextStep {
 public:
  ContextStep(const std::vector<std::string>& request_words, const ContextSettings& params,
              bool explain)
      : params_(params), explain_(explain) {
    if (request_words.empty()) return;
    requests_.reserve(request_words.size());
    for (const std::string& w : request_words) requests_.insert(unicode_lower(w));
  }

  static bool examines(const Detection& d) { return !d.context.empty() && !(d.score >= 1.0); }

  // Detections of one recognizer share its list of context words, so a
  // list is lowered once while it stays among the last kKnownLists met,
  // found by its address: the detections hold the lists for the whole
  // step, so no address is reused meanwhile. A list equal to the one met
  // last (a recognizer that gives each detection a copy) is not lowered
  // again either. The reference is valid until the next call.
  LoweredContext& context_of(const Detection& d) {
    const std::vector<std::string>* list = &d.context.get();
    for (std::optional<LoweredContext>& k : known_) {
      if (k && k->list() == list) return *k;
    }
    if (last_ != nullptr && *last_->list() == *list) return *last_;
    std::optional<LoweredContext>& slot = known_[next_slot_];
    next_slot_ = (next_slot_ + 1) % kKnownLists;
    last_ = &slot.emplace(*list, requests_);
    return *last_;
  }

  // Raises `d` on a hit: the first window token equal to one of its words,
  // else the first of its words the caller gave.
  void raise(Detection& d, LoweredContext& words, const std::string* window_hit) {
    const std::string* hit = window_hit != nullptr ? window_hit : words.request_hit();
    if (hit == nullptr) return;
    const double old = d.score;
    const double sum = old + params_.boost;
    const double capped = std::isnan(sum) ? 1.0 : std::min(sum, 1.0);
    const double raised = capped < params_.min_score ? params_.min_score : capped;
    if (explain_ && d.explanation) {
      d.explanation = raised_explanation(d.explanation, old, raised, *hit);
    }
    d.score = raised;
  }

 private:
  static constexpr size_t kKnownLists = 8;
  static constexpr size_t kKnownRaises = 8;

  // An explanation as a hit on `word` leaves `from`, the explanation of a
  // detection of score `old`.
  struct Raised {
    SharedOptional<MatchExplanation> from;  // held, so no other takes its address
    double old = 0.0;
    SharedString word;
    SharedOptional<MatchExplanation> to;
  };

  // `from` raised to `raised` by `word`. Detections made alike share an
  // explanation, and those raised alike share the raised one rather than
  // a copy each: on dense text the copies would outweigh the text.
  SharedOptional<MatchExplanation> raised_explanation(
      const SharedOptional<MatchExplanation>& from, double old, double raised,
      const std::string& word) {
    const MatchExplanation* source = &*from;
    for (const std::optional<Raised>& r : raises_) {
      if (r && &*r->from == source && r->old == old && *r->word == word) return r->to;
    }
    std::optional<Raised>& slot = raises_[next_raise_];
    next_raise_ = (next_raise_ + 1) % kKnownRaises;
    SharedString shared_word(word);
    MatchExplanation e = *source;
    e.context_gain = raised - old;
    e.context_word = shared_word;
    e.score = raised;
    slot.emplace(Raised{from, old, std::move(shared_word), Shared<MatchExplanation>(std::move(e))});
    return slot->to;
  }

  const ContextSettings& params_;
  const bool explain_;
  std::unordered_set<std::string> requests_;
  std::array<std::optional<LoweredContext>, kKnownLists> known_;
  size_t next_slot_ = 0;
  LoweredContext* last_ = nullptr;
  std::array<std::optional<Raised>, kKnownRaises> raises_;
  size_t next_raise_ = 0;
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
                              const Window& w, LoweredContext& words) {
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
                          const ContextSettings& params, bool explain) {
  ContextStep step(request_words, params, explain);
  for (Detection* d : detections) {
    interruption_point();
    if (!ContextStep::examines(*d)) continue;
    LoweredContext& words = step.context_of(*d);
    step.raise(*d, words, window_hit(*d, tokens, window_of(*d, tokens, params), words));
  }
}

void enhance_with_context(std::vector<Detection>& detections, const std::vector<Token>& tokens,
                          const std::vector<std::string>& request_words,
                          const ContextSettings& params, bool explain) {
  enhance_with_context(pointers_to(detections), tokens, request_words, params, explain);
}

bool context_fits_text_scan(const ContextSettings& params) {
  return params.tokens_after == 0 && params.tokens_before <= kMaxScannedWindow;
}

void enhance_with_context_in_text(const std::vector<Detection*>& detections,
                                  std::string_view text,
                                  const std::vector<std::string>& request_words,
                                  const ContextSettings& params, bool explain) {
  ContextStep step(request_words, params, explain);
  // The scan reads the text once from front to back, so the detections are
  // visited in order of their starts; each is judged on its own, so the
  // order does not change any result, nor does that of equal starts.
  // A paragraph's few detections are ordered without allocating.
  std::array<Detection*, 32> inline_order;
  std::vector<Detection*> heap_order;
  Detection** order_begin = inline_order.data();
  if (detections.size() > inline_order.size()) {
    heap_order.resize(detections.size());
    order_begin = heap_order.data();
  }
  Detection** order_end = order_begin;
  for (Detection* d : detections) {
    if (ContextStep::examines(*d)) *order_end++ = d;
  }
  std::sort(order_begin, order_end,
            [](const Detection* a, const Detection* b) { return a->start < b->start; });
  const std::span<Detection* const> order(order_begin, order_end);
  TokensBefore scan(text, static_cast<size_t>(params.tokens_before));
  // ASCII tokens are compared in place; other tokens are lowered only
  // where a word could equal their lower case. Detections close together
  // share most of their windows, so the lowered forms of the last window's
  // tokens, by start, are kept for the next.
  std::vector<std::pair<size_t, std::string>> lowered, next;
  for (Detection* examined : order) {
    interruption_point();
    Detection& d = *examined;
    LoweredContext& words = step.context_of(d);
    next.clear();
    const std::string* hit = nullptr;
    for (const TokenSpan& span : scan.at(d.start)) {
      const std::string_view token(text.data() + span.start, span.end - span.start);
      if (span.ascii) {
        if (hit == nullptr) hit = words.find_ascii(token);
        continue;
      }
      auto known = std::find_if(lowered.begin(), lowered.end(),
                                [&](const auto& entry) { return entry.first == span.start; });
      if (known == lowered.end() && (hit != nullptr || !words.may_match_non_ascii(token))) {
        continue;
      }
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
                                  const ContextSettings& params, bool explain) {
  enhance_with_context_in_text(pointers_to(detections), text, request_words, params, explain);
}

}  // namespace maradune::analyzer
