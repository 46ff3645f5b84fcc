#ifndef MARADUNE_ANONYMIZER_KEPT_SPAN_INDEX_H_
#define MARADUNE_ANONYMIZER_KEPT_SPAN_INDEX_H_

#include <cstdint>
#include <map>
#include <set>

namespace maradune::anonymizer {

// The spans kept so far by the greedy overlap removal, indexed so that each
// test takes logarithmic time. Spans [a, b) and [c, d) overlap when a < d
// and c < b: touching spans do not, and an empty span overlaps only a span
// that holds it strictly inside.
class KeptSpanIndex {
 public:
  // True when [start, end) overlaps a kept span. Requires start <= end.
  bool overlaps(std::uint64_t start, std::uint64_t end) const;

  // Keeps [start, end). Requires start <= end and !overlaps(start, end).
  void add(std::uint64_t start, std::uint64_t end);

 private:
  // Non-empty kept spans, start -> end. They are pairwise disjoint, so
  // their ends rise with their starts.
  std::map<std::uint64_t, std::uint64_t> ranges_;
  // Positions of kept empty spans.
  std::set<std::uint64_t> points_;
};

}  // namespace maradune::anonymizer

#endif  // MARADUNE_ANONYMIZER_KEPT_SPAN_INDEX_H_
