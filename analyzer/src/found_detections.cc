#include "found_detections.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>

namespace maradune::analyzer {
namespace {

// Marks a detection that is not chosen; also the bound on how many
// detections the slots can number.
constexpr std::uint32_t kDropped = std::numeric_limits<std::uint32_t>::max();

template <typename T>
void trim(std::vector<T>& items) {
  if (items.capacity() - items.size() > items.size() / 8) items.shrink_to_fit();
}

template <typename T>
void release(std::vector<T>& items) {
  std::vector<T>().swap(items);
}

}  // namespace

void FoundDetections::add(std::vector<Detection> found) {
  if (found.empty()) return;
  trim(found);
  lists_.push_back(std::move(found));
}

std::vector<Detection*> FoundDetections::pointers() {
  std::size_t count = 0;
  for (const std::vector<Detection>& list : lists_) count += list.size();
  std::vector<Detection*> all;
  all.reserve(count);
  for (std::vector<Detection>& list : lists_) {
    for (Detection& d : list) all.push_back(&d);
  }
  return all;
}

std::vector<Detection> FoundDetections::take(std::vector<Detection*> chosen) {
  std::vector<Detection> result;
  if (chosen.size() >= kDropped) {  // more than the slots can number
    result.reserve(chosen.size());
    for (Detection* d : chosen) result.push_back(std::move(*d));
    lists_.clear();
    return result;
  }
  const std::size_t count = chosen.size();

  // slots[l][i]: where detection i of list l goes in the result.
  std::vector<std::pair<const Detection*, std::size_t>> list_at;  // by address
  std::vector<std::vector<std::uint32_t>> slots(lists_.size());
  for (std::size_t l = 0; l < lists_.size(); ++l) {
    list_at.emplace_back(lists_[l].data(), l);
    slots[l].assign(lists_[l].size(), kDropped);
  }
  const std::less<const Detection*> before;
  std::sort(list_at.begin(), list_at.end(),
            [&](const auto& a, const auto& b) { return before(a.first, b.first); });
  for (std::size_t slot = 0; slot < count; ++slot) {
    const Detection* d = chosen[slot];
    const auto holder = std::prev(std::upper_bound(
        list_at.begin(), list_at.end(), d,
        [&](const Detection* p, const auto& entry) { return before(p, entry.first); }));
    slots[holder->second][static_cast<std::size_t>(d - holder->first)] =
        static_cast<std::uint32_t>(slot);
  }
  release(chosen);

  // First each list sheds what is not chosen, so that the result, once
  // made, is held besides no more than the chosen detections.
  for (std::size_t l = 0; l < lists_.size(); ++l) {
    std::vector<Detection>& list = lists_[l];
    std::vector<std::uint32_t>& slot = slots[l];
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (slot[i] == kDropped) continue;
      if (kept != i) list[kept] = std::move(list[i]);
      slot[kept++] = slot[i];
    }
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(kept), list.end());
    slot.resize(kept);
    trim(list);
    trim(slot);
  }
  result.resize(count);
  for (std::size_t l = 0; l < lists_.size(); ++l) {
    for (std::size_t i = 0; i < lists_[l].size(); ++i) result[slots[l][i]] = std::move(lists_[l][i]);
    release(lists_[l]);
    release(slots[l]);
  }
  lists_.clear();
  return result;
}

}  // namespace maradune::analyzer
