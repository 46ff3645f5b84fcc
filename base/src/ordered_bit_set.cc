#include "ordered_bit_set.h"

#include <bit>

namespace maradune::base {

OrderedBitSet::OrderedBitSet(std::size_t size) {
  std::size_t words = size / 64 + 1;
  for (;;) {
    levels_.emplace_back(words, 0);
    if (words == 1) break;
    words = (words - 1) / 64 + 1;
  }
}

void OrderedBitSet::insert(std::size_t position) {
  for (std::vector<std::uint64_t>& level : levels_) {
    level[position / 64] |= std::uint64_t{1} << (position % 64);
    position /= 64;
  }
}

std::size_t OrderedBitSet::last_below(std::size_t limit) const {
  if (limit == 0) return kNone;
  std::size_t position = limit - 1;  // the greatest candidate at this level
  std::size_t level = 0;
  for (;;) {
    if (level == levels_.size()) return kNone;
    const std::vector<std::uint64_t>& bits = levels_[level];
    std::size_t word = position / 64;
    if (word >= bits.size()) {  // past the end: the last position there is
      word = bits.size() - 1;
      position = word * 64 + 63;
    }
    {
      const unsigned shift = 63 - static_cast<unsigned>(position % 64);
      const std::uint64_t held = (bits[word] << shift) >> shift;  // bits 0..position%64
      if (held != 0) {
        position = word * 64 + 63 - static_cast<std::size_t>(std::countl_zero(held));
        break;
      }
    }
    if (word == 0) return kNone;
    position = word - 1;  // the words before this one, a level up
    ++level;
  }
  // Down again, taking the highest member under each summary bit.
  while (level > 0) {
    --level;
    const std::uint64_t bits = levels_[level][position];
    position = position * 64 + 63 - static_cast<std::size_t>(std::countl_zero(bits));
  }
  return position;
}

std::size_t OrderedBitSet::first_from(std::size_t from) const {
  std::size_t position = from;  // the least candidate at this level
  std::size_t level = 0;
  for (;;) {
    if (level == levels_.size()) return kNone;
    const std::vector<std::uint64_t>& bits = levels_[level];
    const std::size_t word = position / 64;
    if (word >= bits.size()) return kNone;
    const std::uint64_t held = bits[word] & (~std::uint64_t{0} << (position % 64));
    if (held != 0) {
      position = word * 64 + static_cast<std::size_t>(std::countr_zero(held));
      break;
    }
    position = word + 1;  // the words after this one, a level up
    ++level;
  }
  while (level > 0) {
    --level;
    const std::uint64_t bits = levels_[level][position];
    position = position * 64 + static_cast<std::size_t>(std::countr_zero(bits));
  }
  return position;
}

}  // namespace maradune::base
