#ifndef MARADUNE_ANALYZER_STABLE_SORT_H_
#define MARADUNE_ANALYZER_STABLE_SORT_H_

#include <cstddef>
#include <utility>
#include <vector>

namespace maradune::analyzer {

// Sorts `items` stably by `less`, a merge sort that stays memory-safe and
// terminates for any comparator, including one that treats a not-a-number
// score as equal to every score (not a strict weak order, which the
// standard sorts require).
template <typename T, typename Less>
void stable_sort_by(std::vector<T>& items, Less less) {
  const size_t n = items.size();
  if (n < 2) return;
  std::vector<T> buffer(n);
  std::vector<T>* from = &items;
  std::vector<T>* to = &buffer;
  for (size_t width = 1; width < n; width *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      size_t mid = std::min(lo + width, n);
      size_t hi = std::min(lo + 2 * width, n);
      size_t i = lo, j = mid, k = lo;
      // Take from the right run only when strictly less: equal items keep
      // their order.
      while (i < mid && j < hi) {
        if (less((*from)[j], (*from)[i])) {
          (*to)[k++] = std::move((*from)[j++]);
        } else {
          (*to)[k++] = std::move((*from)[i++]);
        }
      }
      while (i < mid) (*to)[k++] = std::move((*from)[i++]);
      while (j < hi) (*to)[k++] = std::move((*from)[j++]);
    }
    std::swap(from, to);
  }
  if (from != &items) items = std::move(*from);
}

// Orders scores high to low; a not-a-number score is neither before nor
// after any score, so the next key decides.
inline bool higher_score(double a, double b) { return a > b; }

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_STABLE_SORT_H_
