#ifndef MARADUNE_BASE_SPAN_RANKING_H_
#define MARADUNE_BASE_SPAN_RANKING_H_

namespace maradune::base {

// Orders scores high to low. A not-a-number score is neither before nor
// after any score, so the next key decides; this is no strict weak order,
// so sort with stable_merge_sort().
inline bool higher_score(double a, double b) { return a > b; }

// The order in which overlapping spans compete, strongest first: higher
// score (as higher_score() has it), then longer, then earlier start.
// `Span` is any record with `start` and `end` (unsigned offsets, start <=
// end) and a `score`.
template <typename Span>
bool ranks_before(const Span& a, const Span& b) {
  if (higher_score(a.score, b.score)) return true;
  if (higher_score(b.score, a.score)) return false;
  const auto length_a = a.end - a.start;
  const auto length_b = b.end - b.start;
  if (length_a != length_b) return length_a > length_b;
  return a.start < b.start;
}

}  // namespace maradune::base

#endif  // MARADUNE_BASE_SPAN_RANKING_H_
