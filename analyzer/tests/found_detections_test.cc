#include "found_detections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace maradune::analyzer {
namespace {

Detection made(int list, int i) {
  Detection d;
  d.entity_type = "T" + std::to_string(list);
  d.start = static_cast<std::uint64_t>(i);
  d.end = static_cast<std::uint64_t>(i + list);
  d.score = 0.5;
  return d;
}

// take() against copying the chosen detections one by one; the result is
// made in the room of the list with the most when that holds them all, not
// beside the lists.
TEST(FoundDetectionsTest, TakeGivesTheChosenInTheirOrder) {
  std::mt19937 gen(8);
  size_t in_place = 0;
  for (int round = 0; round < 200; ++round) {
    FoundDetections found;
    const Detection* roomiest = nullptr;
    size_t most_room = 0;
    for (int list = 0, lists = static_cast<int>(gen() % 6); list < lists; ++list) {
      std::vector<Detection> detections;
      detections.reserve(gen() % 40);  // spare room, sometimes
      for (int i = 0, n = static_cast<int>(gen() % 30); i < n; ++i) {
        detections.push_back(made(list, i));
      }
      if (!detections.empty() && detections.capacity() > most_room) {
        most_room = detections.capacity();
        roomiest = detections.data();
      }
      found.add(std::move(detections));
    }
    std::vector<Detection*> chosen = found.pointers();
    std::shuffle(chosen.begin(), chosen.end(), gen);
    chosen.resize(chosen.size() * (gen() % 5) / 4 / (1 + gen() % 2));
    std::vector<std::pair<std::string, std::uint64_t>> expected;
    for (const Detection* d : chosen) expected.emplace_back(d->entity_type, d->start);

    const std::vector<Detection> taken = found.take(std::move(chosen));
    std::vector<std::pair<std::string, std::uint64_t>> actual;
    for (const Detection& d : taken) actual.emplace_back(d.entity_type, d.start);
    ASSERT_EQ(actual, expected) << "round " << round;
    EXPECT_TRUE(found.pointers().empty());
    if (!taken.empty() && taken.size() <= most_room) {
      EXPECT_EQ(taken.data(), roomiest) << "round " << round;
      ++in_place;
    }
  }
  EXPECT_GT(in_place, 50u);
}

}  // namespace
}  // namespace maradune::analyzer
