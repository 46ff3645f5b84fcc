#include "pattern_recognizer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "interruption.h"
#include "maradune/base/contains.h"
#include "maradune/base/span_ranking.h"
#include "maradune/base/stable_merge_sort.h"
#include "selected_patterns.h"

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
// score is dropped. Only kept detections that reach the current start can
// contain anything from there on.
std::vector<size_t> remove_contained(const std::vector<Detection>& found,
                                     const std::vector<size_t>& order) {
  std::vector<size_t> kept;
  std::vector<size_t> reaching;  // indexes into `kept` whose end >= current start
  kept.reserve(order.size());
  reaching.reserve(order.size());
  for (size_t i : order) {
    const Detection& d = found[i];
    std::erase_if(reaching, [&](size_t k) { return found[kept[k]].end < d.start; });
    bool contained = std::any_of(reaching.begin(), reaching.end(), [&](size_t k) {
      const Detection& c = found[kept[k]];
      return c.start <= d.start && d.end <= c.end && c.score >= d.score;
    });
    if (contained) continue;
    reaching.push_back(kept.size());
    kept.push_back(i);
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
  for (const Pattern& pattern : patterns_) {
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
  return analyze_selected(*this, text, kAllPatterns);
}

std::vector<Detection> analyze_selected(const PatternRecognizer& r, std::string_view text,
                                        std::uint64_t selected, const DigitBounds& bounds) {
  // A detection of r's type over `m`, without explanation.
  auto detection = [&](const Regex::Match& m, double score) {
    Detection d;
    d.entity_type = r.entity_type_;
    d.context = r.context_;
    d.start = m.start;
    d.end = m.end;
    d.score = score;
    return d;
  };

  std::vector<Detection> found;
  const std::vector<Pattern>& patterns = r.patterns();
  // Windows are rebuilt only when a pattern's reach differs from the
  // last one's.
  std::vector<Regex::Window> windows;
  DigitReach windows_reach;  // none yet
  const std::optional<Validator> check = r.validator();
  for (size_t p = 0; p < patterns.size(); ++p) {
    if (p < 64 && (selected >> p & 1) == 0) continue;
    const Pattern& pattern = patterns[p];
    const double capped = capped_score(pattern);
    // Matches are visited as they are found rather than listed first: on
    // dense text they are many.
    auto visit = [&](const Regex::Match& m) {
      interruption_point();
      double score = capped;
      CheckOutcome outcome = CheckOutcome::kUndetermined;
      if (check) {
        outcome = (*check)(text.substr(m.start, m.end - m.start));
        if (outcome == CheckOutcome::kInvalid) return;
        if (outcome == CheckOutcome::kValid) score = 1.0;
      }
      Detection& d = found.emplace_back(detection(m, score));
      d.explanation = outcome == CheckOutcome::kValid ? r.explanations_[p].valid
                                                      : r.explanations_[p].undetermined;
    };
    const DigitReach reach = bounds.reaches != nullptr && p < bounds.reaches->size()
                                 ? (*bounds.reaches)[p]
                                 : DigitReach();
    if (bounds.digits != nullptr && reach.bounded()) {
      if (reach != windows_reach) {
        digit_windows(text, *bounds.digits, reach, &windows);
        windows_reach = reach;
      }
      // Windows the prefilter found no match of this pattern in are
      // dropped in place; the list is then rebuilt for the next pattern.
      const int slot = bounds.slots != nullptr && p < bounds.slots->size() ? (*bounds.slots)[p] : -1;
      if (bounds.hits != nullptr && slot >= 0) {
        auto kept_end = std::remove_if(windows.begin(), windows.end(), [&](const Regex::Window& w) {
          return !bounds.hits->may_match_in(slot, w.begin, w.end);
        });
        if (kept_end != windows.end()) {
          windows.erase(kept_end, windows.end());
          windows_reach = DigitReach();
        }
      }
      pattern.regex().for_each_match_in(text, windows, visit);
    } else {
      pattern.regex().for_each_match(text, visit);
    }
  }

  if (r.word_list_regex_) {
    r.word_list_regex_->for_each_match(text, [&](const Regex::Match& m) {
      found.push_back(detection(m, r.word_list_score()));
    });
  }

  // A lone detection is kept as it is.
  if (found.size() <= 1) return found;

  // Sorted and filtered by index, then moved once: sorting the detections
  // themselves would hold a second list of them.
  std::vector<size_t> order(found.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  base::stable_merge_sort(order, [&](size_t i, size_t j) {
    const Detection& a = found[i];
    const Detection& b = found[j];
    if (a.start != b.start) return a.start < b.start;
    if (a.end - a.start != b.end - b.start) return a.end - a.start > b.end - b.start;
    return base::higher_score(a.score, b.score);
  });
  order = remove_contained(found, order);
  std::vector<Detection> kept;
  kept.reserve(order.size());
  for (size_t i : order) kept.push_back(std::move(found[i]));
  return kept;
}

}  // namespace maradune::analyzer
