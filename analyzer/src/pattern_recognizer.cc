#include "pattern_recognizer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "interruption.h"
#include "maradune/base/contains.h"
#include "maradune/base/span_ranking.h"
#include "maradune/base/stable_merge_sort.h"
#include "pattern_prefilter.h"

namespace maradune::analyzer {
namespace {

constexpr std::string_view kWordListSpecials = "\\.+*?()|[]{}^$#&-~";

// The whole-word, case-insensitive pattern of a word list.
std::string word_list_pattern(const std::vector<std::string>& words) {
  std::string joined;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) joined.push_back('|');
    for (char c : words[i]) {
      if (kWordListSpecials.find(c) != std::string_view::npos) joined.push_back('\\');
      joined.push_back(c);
    }
  }
  return "(?i)\\b(?:" + joined + ")\\b";
}

// A pattern's score capped at 1.0; not a number counts as 1.0.
double capped_score(const Pattern& pattern) {
  return std::isnan(pattern.score()) ? 1.0 : std::min(pattern.score(), 1.0);
}

// The indices of `found`, taken in `order` (by start), that survive when
// each detection lying inside one already kept with an equal or higher
// score is dropped, written over the front of `order`; returns how many.
// Only kept detections that reach the current start can contain anything
// from there on.
size_t remove_contained(const std::vector<Detection>& found, std::vector<size_t>& order) {
  size_t kept = 0;
  std::vector<size_t> reaching;  // indexes into the kept front whose end >= current start
  reaching.reserve(order.size());
  for (size_t i : order) {
    const Detection& d = found[i];
    std::erase_if(reaching, [&](size_t k) { return found[order[k]].end < d.start; });
    bool contained = std::any_of(reaching.begin(), reaching.end(), [&](size_t k) {
      const Detection& c = found[order[k]];
      return c.start <= d.start && d.end <= c.end && c.score >= d.score;
    });
    if (contained) continue;
    reaching.push_back(kept);
    order[kept++] = i;
  }
  return kept;
}

}  // namespace

PatternRecognizer::PatternRecognizer(std::string name, std::string entity_type,
                                     std::vector<Pattern> patterns)
    : BuiltinRecognizer(std::move(name)),
      entity_type_(std::move(entity_type)),
      patterns_(std::move(patterns)) {
  const SharedString shared_name = this->name();
  const PatternPrefilter& prefilter = PatternPrefilter::built_in();
  for (const Pattern& pattern : patterns_) {
    needs_.push_back(prefilter.needs(pattern.regex().pattern()));
    MatchExplanation e;
    e.recognizer_name = shared_name;
    e.pattern_name = pattern.name();
    e.pattern_text = pattern.regex().pattern();
    e.raw_score = pattern.score();
    e.score = 1.0;
    e.validation = CheckOutcome::kValid;
    MatchExplanation undetermined = e;
    undetermined.score = capped_score(pattern);
    undetermined.validation = CheckOutcome::kUndetermined;
    explanations_.push_back({std::move(e), std::move(undetermined)});
  }
}

void PatternRecognizer::set_word_list(std::vector<std::string> words) {
  word_list_ = std::move(words);
  word_list_regex_.reset();
  if (!word_list_.empty()) word_list_regex_.emplace(word_list_pattern(word_list_));
}

PatternRecognizer&& PatternRecognizer::with_context(const std::vector<std::string_view>& words) && {
  context_ = std::vector<std::string>(words.begin(), words.end());
  return std::move(*this);
}

std::vector<Detection> PatternRecognizer::analyze(std::string_view text,
                                                  const std::vector<std::string>& entities,
                                                  const NlpOutput* /*nlp*/) const {
  if (!base::contains(entities, entity_type_)) return {};
  return find(text, nullptr);
}

std::vector<PatternNeeds> PatternRecognizer::searches() const {
  std::vector<PatternNeeds> searches = needs_;
  if (word_list_regex_) searches.emplace_back();
  return searches;
}

std::vector<Detection> PatternRecognizer::analyze_planned(std::string_view text,
                                                          const std::vector<std::string>& entities,
                                                          const NlpOutput* /*nlp*/,
                                                          SearchPlan& plan) const {
  if (!base::contains(entities, entity_type_)) return {};
  return find(text, &plan);
}

std::vector<Detection> PatternRecognizer::find(std::string_view text, SearchPlan* plan) const {
  // A detection of this recognizer's type over `m`, without explanation.
  auto detection = [&](const Regex::Match& m, double score) {
    Detection d;
    d.entity_type = entity_type_;
    d.context = context_;
    d.start = m.start;
    d.end = m.end;
    d.score = score;
    return d;
  };

  std::vector<Detection> found;
  for (size_t p = 0; p < patterns_.size(); ++p) {
    const SearchPlan::Scope scope =
        plan != nullptr ? plan->scope(needs_[p]) : SearchPlan::Scope::kWhole;
    if (scope == SearchPlan::Scope::kSkip) continue;
    const Pattern& pattern = patterns_[p];
    const double capped = capped_score(pattern);
    // Matches are visited as they are found rather than listed first: on
    // dense text they are many.
    auto visit = [&](const Regex::Match& m) {
      interruption_point();
      double score = capped;
      CheckOutcome outcome = CheckOutcome::kUndetermined;
      if (validator_) {
        outcome = (*validator_)(text.substr(m.start, m.end - m.start));
        if (outcome == CheckOutcome::kInvalid) return;
        if (outcome == CheckOutcome::kValid) score = 1.0;
      }
      Detection& d = found.emplace_back(detection(m, score));
      d.explanation = outcome == CheckOutcome::kValid ? explanations_[p].valid
                                                      : explanations_[p].undetermined;
    };
    if (needs_[p].shared >= 0 && plan != nullptr) {
      // Other recognizers search the same pattern in this call.
      for (const Regex::Match& m : plan->shared_matches(pattern.regex(), needs_[p])) visit(m);
    } else if (scope == SearchPlan::Scope::kInRuns) {
      pattern.regex().for_each_match_in(text, plan->windows(needs_[p]), visit);
    } else {
      pattern.regex().for_each_match(text, visit);
    }
  }

  if (word_list_regex_) {
    word_list_regex_->for_each_match(text, [&](const Regex::Match& m) {
      found.push_back(detection(m, word_list_score_));
    });
  }

  // A lone detection is kept as it is.
  if (found.size() <= 1) return found;

  // Sorted and filtered by index: sorting the detections themselves would
  // hold a second list of them.
  std::vector<size_t> order(found.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  base::stable_merge_sort(order, [&](size_t i, size_t j) {
    const Detection& a = found[i];
    const Detection& b = found[j];
    if (a.start != b.start) return a.start < b.start;
    if (a.end - a.start != b.end - b.start) return a.end - a.start > b.end - b.start;
    return base::higher_score(a.score, b.score);
  });
  const size_t kept = remove_contained(found, order);
  // Kept in the order found (the common case: one pattern's matches, in
  // text order), the survivors are moved down in place; else into a new
  // list, in their sorted order.
  if (std::is_sorted(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(kept))) {
    for (size_t k = 0; k < kept; ++k) {
      if (order[k] != k) found[k] = std::move(found[order[k]]);
    }
    found.resize(kept);
    return found;
  }
  std::vector<Detection> sorted;
  sorted.reserve(kept);
  for (size_t k = 0; k < kept; ++k) sorted.push_back(std::move(found[order[k]]));
  return sorted;
}

}  // namespace maradune::analyzer
