#ifndef MARADUNE_BASE_ORDERED_BIT_SET_H_
#define MARADUNE_BASE_ORDERED_BIT_SET_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace maradune::base {

// A set of the positions 0 to size - 1 that finds a member's neighbours
// quickly: a bit per position plus a summary bit per 64-bit word, level
// above level, so each query reads one word per level (log64 of size).
// Takes about size / 8 bytes.
class OrderedBitSet {
 public:
  static constexpr std::size_t kNone = ~std::size_t{0};

  explicit OrderedBitSet(std::size_t size);

  // Adds `position` (< size).
  void insert(std::size_t position);

  // The greatest member below `limit`, or kNone.
  std::size_t last_below(std::size_t limit) const;

  // The least member at or after `from`, or kNone.
  std::size_t first_from(std::size_t from) const;

 private:
  // levels_[0] holds a bit per position; bit j of levels_[l + 1] is set
  // when word j of levels_[l] is not zero. The top level is one word.
  std::vector<std::vector<std::uint64_t>> levels_;
};

}  // namespace maradune::base

#endif  // MARADUNE_BASE_ORDERED_BIT_SET_H_
