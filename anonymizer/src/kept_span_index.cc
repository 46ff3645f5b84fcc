#include "kept_span_index.h"

namespace maradune::anonymizer {

bool KeptSpanIndex::overlaps(std::uint64_t start, std::uint64_t end) const {
  // Among the kept ranges that start before `end`, the last one reaches
  // furthest.
  auto range = ranges_.lower_bound(end);
  if (range != ranges_.begin() && std::prev(range)->second > start) return true;
  // A kept empty span overlaps when it lies strictly inside.
  auto point = points_.upper_bound(start);
  return point != points_.end() && *point < end;
}

void KeptSpanIndex::add(std::uint64_t start, std::uint64_t end) {
  if (start == end) {
    points_.insert(start);
  } else {
    ranges_.emplace(start, end);
  }
}

}  // namespace maradune::anonymizer
