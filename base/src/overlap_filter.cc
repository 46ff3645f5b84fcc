/*
 * Keeps, in offer order, each half-open span [start, end) that overlaps no span kept before it. A
 * span's slot is its start's index in the sorted, deduplicated starts; ranges_ marks kept
 * non-empty spans, whose ends sit in ends_, and points_ marks kept empty spans.
 */
#include "maradune/base/overlap_filter.h"

#include <algorithm>
#include <utility>

#include "ordered_bit_set.h"

namespace maradune::base {

OverlapFilter::OverlapFilter(std::vector<std::uint64_t> starts) : starts_(std::move(starts)) {
  std::sort(starts_.begin(), starts_.end());
  starts_.erase(std::unique(starts_.begin(), starts_.end()), starts_.end());
  starts_.shrink_to_fit();
  ends_.resize(starts_.size());
  ranges_ = std::make_unique<OrderedBitSet>(starts_.size());
  points_ = std::make_unique<OrderedBitSet>(starts_.size());
}

OverlapFilter::~OverlapFilter() = default;

bool OverlapFilter::offer(std::uint64_t start, std::uint64_t end) {
  const auto index_of = [&](std::uint64_t offset) {
    return static_cast<std::size_t>(std::lower_bound(starts_.begin(), starts_.end(), offset) -
                                     starts_.begin());
  };
  // Among the kept non-empty spans that start before `end`, the last one
  // reaches furthest.
  const std::size_t range = ranges_->last_below(index_of(end));
  // Example: starts {0, 2, 3, 7} with [2, 8) kept; offering [0, 3) finds index 1 below index_of(3)
  // = 2, and 8 > 0 rejects it.
  if (range != OrderedBitSet::kNone && ends_[range] > start) return false;
  // A kept empty span overlaps when it lies strictly inside.
  const auto after_start = std::upper_bound(starts_.begin(), starts_.end(), start);
  const std::size_t point =
      points_->first_from(static_cast<std::size_t>(after_start - starts_.begin()));
  if (point != OrderedBitSet::kNone && starts_[point] < end) return false;

  // `start` must be one of the constructor's starts, or `at` names another start's slot.
  const std::size_t at = index_of(start);
  if (start == end) {
    points_->insert(at);
  } else {
    ranges_->insert(at);
    ends_[at] = end;
  }
  return true;
}

}  // namespace maradune::base
