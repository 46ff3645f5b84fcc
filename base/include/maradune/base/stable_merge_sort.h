#ifndef MARADUNE_BASE_STABLE_MERGE_SORT_H_
#define MARADUNE_BASE_STABLE_MERGE_SORT_H_

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "maradune/base/interruption.h"

namespace maradune::base {

// Sorts `items` stably by `less`. Unlike std::stable_sort it needs no
// strict weak order: with any `less` (say, one that treats a not-a-number
// score as equal to every score) it stays within bounds, ends after
// O(n log n) calls and leaves a permutation of the input; with a strict
// weak order the result is that of any stable sort. Holds one buffer of
// n items while it runs. Polls the calling thread's interruption check
// (interruption.h) as it goes; when that throws, `items` is left holding
// some of its items, each valid.
template <typename T, typename Less>
void stable_merge_sort(std::vector<T>& items, Less less) {
  const std::size_t n = items.size();
  if (n < 2) return;
  std::vector<T> buffer(n);
  for (std::size_t width = 1; width < n; width *= 2) {
    for (std::size_t lo = 0; lo < n; lo += 2 * width) {
      const std::size_t mid = std::min(lo + width, n);
      const std::size_t hi = std::min(lo + 2 * width, n);
      std::size_t i = lo, j = mid, k = lo;
      // Take from the right run only when strictly less: equal items keep
      // their order.
      while (i < mid && j < hi) {
        interruption_point();
        buffer[k++] = less(items[j], items[i]) ? std::move(items[j++]) : std::move(items[i++]);
      }
      while (i < mid) buffer[k++] = std::move(items[i++]);
      while (j < hi) buffer[k++] = std::move(items[j++]);
    }
    items.swap(buffer);
  }
}

}  // namespace maradune::base

#endif  // MARADUNE_BASE_STABLE_MERGE_SORT_H_
