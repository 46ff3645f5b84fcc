#ifndef MARADUNE_BASE_SPAN_SELECTION_H_
#define MARADUNE_BASE_SPAN_SELECTION_H_

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "maradune/base/interruption.h"
#include "maradune/base/overlap_filter.h"
#include "maradune/base/span_ranking.h"
#include "maradune/base/stable_merge_sort.h"

namespace maradune::base {

// Keeps, of `items`, those whose spans overlap no stronger kept span:
// ranked by ranks_before() (stably), each is kept when it overlaps none
// kept before it (as OverlapFilter has it). The kept items are left in
// ranking order. `span_of(item)` gives the item's span record (`start`,
// `end`, `score`). Polls the calling thread's interruption check.
template <typename T, typename SpanOf>
void keep_strongest(std::vector<T>& items, SpanOf span_of) {
  stable_merge_sort(items, [&](const T& a, const T& b) { return ranks_before(span_of(a), span_of(b)); });
  std::vector<std::uint64_t> starts;
  starts.reserve(items.size());
  for (const T& item : items) starts.push_back(span_of(item).start);
  OverlapFilter filter(std::move(starts));
  std::size_t kept = 0;
  for (T& item : items) {
    interruption_point();
    const auto& span = span_of(item);
    if (!filter.offer(span.start, span.end)) continue;
    if (&items[kept] != &item) items[kept] = std::move(item);
    ++kept;
  }
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(kept), items.end());
}

}  // namespace maradune::base

#endif  // MARADUNE_BASE_SPAN_SELECTION_H_
