#include "found_detections.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>

#include "interruption.h"

namespace maradune::analyzer {
namespace {

// Marks a detection that is not chosen; also the bound on how many
// detections the slots can number.
constexpr std::uint32_t kDropped = std::numeric_limits<std::uint32_t>::max();

template <typename T>
void release(std::vector<T>& items) {
  std::vector<T>().swap(items);
}

// Puts each items[i] at dest[i], in place. `dest` must be a permutation
// of 0..items.size()-1; it is consumed.
void permute(std::vector<Detection>& items, std::vector<std::uint32_t>& dest) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    while (dest[i] != i) {
      const std::uint32_t j = dest[i];
      std::swap(items[i], items[j]);
      std::swap(dest[i], dest[j]);
    }
  }
}

}  // namespace

void FoundDetections::add(std::vector<Detection> found) {
  if (found.empty()) return;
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
  if (count == 0) {
    lists_.clear();
    return result;
  }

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
    interruption_point();
    const Detection* d = chosen[slot];
    const auto holder = std::prev(std::upper_bound(
        list_at.begin(), list_at.end(), d,
        [&](const Detection* p, const auto& entry) { return before(p, entry.first); }));
    slots[holder->second][static_cast<std::size_t>(d - holder->first)] =
        static_cast<std::uint32_t>(slot);
  }
  release(chosen);

  // Each list sheds what is not chosen, in place.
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
  }

  // The result takes the room of the list that fits it most tightly, so
  // that no detection is held twice: that list's own are put in their
  // places there, the free places filled from the other lists. Room more
  // than twice the result's is not kept for the caller; without a list that
  // fits, the result is made apart.
  std::size_t host = lists_.size();
  for (std::size_t l = 0; l < lists_.size(); ++l) {
    const std::size_t room = lists_[l].capacity();
    if (room >= count && room / 2 <= count &&
        (host == lists_.size() || room < lists_[host].capacity())) {
      host = l;
    }
  }
  if (host < lists_.size()) {
    result = std::move(lists_[host]);
    std::vector<std::uint32_t> dest = std::move(slots[host]);
    dest.reserve(count);
    {
      std::vector<bool> taken(count, false);
      for (std::uint32_t s : dest) taken[s] = true;
      for (std::uint32_t s = 0; s < count; ++s) {
        if (!taken[s]) dest.push_back(s);
      }
    }
    result.resize(count);
    permute(result, dest);
  } else {
    result.resize(count);
  }
  for (std::size_t l = 0; l < lists_.size(); ++l) {
    if (l == host) continue;
    for (std::size_t i = 0; i < lists_[l].size(); ++i) result[slots[l][i]] = std::move(lists_[l][i]);
    release(lists_[l]);
    release(slots[l]);
  }
  lists_.clear();
  return result;
}

}  // namespace maradune::analyzer
