/*
 * Checks FoundDetections::take() against a copy of the chosen detections in their chosen order,
 * over 200 seeded rounds. Each round hands up to five lists of made() detections to add(),
 * shuffles and trims the pointers() view, and takes that subset. After take() the container holds
 * no pointers. The result sits in the buffer of the added list with the smallest capacity from its
 * size to twice its size plus one; when no list fits, it is allocated at exactly its size.
 */
#include "found_detections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace maradune::analyzer {
namespace {

// Entity type "T<list>" plus start i is unique across every list of a round, so each detection can
// be identified by that pair.
Detection made(int list, int i) {
  Detection d;
  d.entity_type = "T" + std::to_string(list);
  d.start = static_cast<std::uint64_t>(i);
  d.end = static_cast<std::uint64_t>(i + list);
  d.score = 0.5;
  return d;
}

// take() against copying the chosen detections one by one. The result is
// made in the room of the list that fits it most tightly, not beside the
// lists, and keeps no more than twice the room it needs.
TEST(FoundDetectionsTest, TakeGivesTheChosenInTheirOrder) {
  std::mt19937 gen(8);
  size_t in_place = 0;
  for (int round = 0; round < 200; ++round) {
    FoundDetections found;
    std::vector<std::pair<size_t, const Detection*>> rooms;  // capacity, data
    for (int list = 0, lists = static_cast<int>(gen() % 6); list < lists; ++list) {
      std::vector<Detection> detections;
      detections.reserve(gen() % 40);  // spare room, sometimes
      for (int i = 0, n = static_cast<int>(gen() % 30); i < n; ++i) {
        detections.push_back(made(list, i));
      }
      // Capacity and buffer are recorded before the move, while they can still be read. Empty
      // lists are never candidate buffers.
      if (!detections.empty()) rooms.emplace_back(detections.capacity(), detections.data());
      found.add(std::move(detections));
    }
    std::vector<Detection*> chosen = found.pointers();
    std::shuffle(chosen.begin(), chosen.end(), gen);
    // Keeps 0, 1/4, 1/2, 3/4 or all of the pointers, halved in about half the rounds; for example,
    // 20 pointers with factor 3 and divisor 2 give 20*3/4/2 = 7.
    chosen.resize(chosen.size() * (gen() % 5) / 4 / (1 + gen() % 2));
    std::vector<std::pair<std::string, std::uint64_t>> expected;
    for (const Detection* d : chosen) expected.emplace_back(d->entity_type, d->start);

    const std::vector<Detection> taken = found.take(std::move(chosen));
    std::vector<std::pair<std::string, std::uint64_t>> actual;
    for (const Detection& d : taken) actual.emplace_back(d.entity_type, d.start);
    ASSERT_EQ(actual, expected) << "round " << round;
    EXPECT_TRUE(found.pointers().empty());
    std::pair<size_t, const Detection*> tightest = {SIZE_MAX, nullptr};
    for (const auto& room : rooms) {
      // A list qualifies when its capacity lies from the result size to twice that size plus one;
      // among those the smallest capacity wins, and the first such list wins a tie.
      if (room.first >= taken.size() && room.first <= 2 * taken.size() + 1) {
        tightest = std::min(tightest, room, [](const auto& a, const auto& b) { return a.first < b.first; });
      }
    }
    // An empty result's buffer is not checked.
    if (taken.empty()) continue;
    if (tightest.second != nullptr) {
      EXPECT_EQ(taken.data(), tightest.second) << "round " << round;
      ++in_place;
    } else {
      EXPECT_EQ(taken.capacity(), taken.size()) << "round " << round;
    }
  }
  // More than 50 of the 200 rounds must hit the reuse path, so it cannot pass through the fallback
  // alone.
  EXPECT_GT(in_place, 50u);
}

}  // namespace
}  // namespace maradune::analyzer
