#ifndef MARADUNE_BASE_OVERLAP_FILTER_H_
#define MARADUNE_BASE_OVERLAP_FILTER_H_

#include <cstdint>
#include <memory>
#include <vector>

namespace maradune::base {

class OrderedBitSet;

// Greedy overlap removal: spans are offered strongest first, and each one
// that overlaps no span kept before it is kept. Spans [a, b) and [c, d)
// overlap when a < d and c < b: touching spans do not, and an empty span
// overlaps only a span that holds it strictly inside.
class OverlapFilter {
 public:
  // A filter for spans that start at offsets among `starts` (any order,
  // repeats allowed). Holds about 16 bytes per distinct start; each offer
  // takes logarithmic time.
  explicit OverlapFilter(std::vector<std::uint64_t> starts);
  ~OverlapFilter();

  OverlapFilter(const OverlapFilter&) = delete;
  OverlapFilter& operator=(const OverlapFilter&) = delete;

  // Keeps [start, end) when it overlaps no span kept so far, and says
  // whether it did. Requires start <= end and `start` among the starts
  // given to the constructor.
  bool offer(std::uint64_t start, std::uint64_t end);

 private:
  std::vector<std::uint64_t> starts_;  // the distinct starts, ascending
  // By index into starts_: the end of the kept non-empty span that starts
  // there. Kept non-empty spans are disjoint, so no two share a start and
  // their ends rise with their starts.
  std::vector<std::uint64_t> ends_;
  std::unique_ptr<OrderedBitSet> ranges_;  // indices of kept non-empty spans
  std::unique_ptr<OrderedBitSet> points_;  // indices of kept empty spans
};

}  // namespace maradune::base

#endif  // MARADUNE_BASE_OVERLAP_FILTER_H_
