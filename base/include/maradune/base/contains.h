#ifndef MARADUNE_BASE_CONTAINS_H_
#define MARADUNE_BASE_CONTAINS_H_

#include <algorithm>
#include <iterator>

namespace maradune::base {

// Whether some element of `items` equals `item`: a linear scan, for the
// short lists (entity types, names) it serves.
template <typename Range, typename T>
bool contains(const Range& items, const T& item) {
  return std::find(std::begin(items), std::end(items), item) != std::end(items);
}

}  // namespace maradune::base

#endif  // MARADUNE_BASE_CONTAINS_H_
