/*
 * Tests OrderedBitSet against std::set at sizes around powers of 64, where the number of levels
 * changes, and OverlapFilter on hand-picked touching and empty spans and against a linear scan of
 * every kept span.
 */
#include "maradune/base/overlap_filter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "ordered_bit_set.h"

namespace maradune::base {
namespace {

TEST(OrderedBitSetTest, AgreesWithStdSet) {
  std::mt19937_64 gen(3);
  for (std::size_t size : {1u, 63u, 64u, 65u, 4095u, 4096u, 4097u, 300000u}) {
    OrderedBitSet bits(size);
    std::set<std::size_t> model;
    // A third of the sizes get as many inserts as positions, repeats included; the rest get a few.
    const std::size_t inserts = gen() % 3 == 0 ? size : 1 + gen() % 40;
    for (std::size_t i = 0; i < inserts; ++i) {
      const std::size_t position = gen() % size;
      bits.insert(position);
      model.insert(position);
      for (int q = 0; q < 4; ++q) {
        // Queries reach size + 1, past the last position, so the past-the-end cases of both
        // searches are exercised.
        const std::size_t at = gen() % (size + 2);
        auto above = model.lower_bound(at);
        ASSERT_EQ(bits.first_from(at), above == model.end() ? OrderedBitSet::kNone : *above)
            << size << " " << at;
        ASSERT_EQ(bits.last_below(at),
                  above == model.begin() ? OrderedBitSet::kNone : *std::prev(above))
            << size << " " << at;
      }
    }
  }
  // An empty set answers kNone both ways.
  EXPECT_EQ(OrderedBitSet(10).last_below(5), OrderedBitSet::kNone);
  EXPECT_EQ(OrderedBitSet(10).first_from(0), OrderedBitSet::kNone);
}

TEST(OverlapFilterTest, TouchingAndEmptySpans) {
  struct Case {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> offered;  // strongest first
    std::vector<bool> kept;
  } cases[] = {
      {{{5, 10}, {0, 20}}, {true, false}},
      {{{0, 5}, {5, 9}}, {true, true}},          // touching spans do not overlap
      {{{3, 3}, {0, 5}, {3, 6}}, {true, false, true}},  // a point inside; at a start
      {{{0, 5}, {5, 5}, {0, 0}, {2, 2}}, {true, true, true, false}},
      {{{4, 4}, {4, 4}}, {true, true}},          // empty spans never overlap each other
      {{{2, 8}, {0, 3}, {7, 9}, {3, 7}}, {true, false, false, false}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint64_t> starts;
    for (const auto& span : c.offered) starts.push_back(span.first);
    // The filter is built from exactly the offered starts, as offer requires.
    OverlapFilter filter(starts);
    for (std::size_t i = 0; i < c.offered.size(); ++i) {
      EXPECT_EQ(filter.offer(c.offered[i].first, c.offered[i].second), c.kept[i])
          << "span " << i << " [" << c.offered[i].first << ", " << c.offered[i].second << ")";
    }
  }
}

// The filter against the plain reading of the rule: a span is kept when no
// span kept before it overlaps it.
TEST(OverlapFilterTest, AgreesWithLinearScan) {
  std::mt19937 gen(77);
  for (int round = 0; round < 2000; ++round) {
    const int count = static_cast<int>(gen() % 60);
    const std::uint64_t room = 1 + gen() % 200;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> offered;
    std::vector<std::uint64_t> starts;
    for (int i = 0; i < count; ++i) {
      const std::uint64_t start = gen() % room;
      // A third of the spans are empty, so points and ranges meet often.
      const std::uint64_t end = start + (gen() % 3 == 0 ? 0 : gen() % 12);
      offered.emplace_back(start, end);
      starts.push_back(start);
    }
    OverlapFilter filter(starts);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> kept;
    for (const auto& [start, end] : offered) {
      bool overlaps = false;
      // Two half-open spans overlap when each starts before the other ends; for an empty [p, p)
      // against [s, e) that means s < p < e, so two empty spans never overlap.
      for (const auto& [s, e] : kept) overlaps = overlaps || (s < end && start < e);
      ASSERT_EQ(filter.offer(start, end), !overlaps) << round << ": [" << start << ", " << end << ")";
      if (!overlaps) kept.emplace_back(start, end);
    }
  }
}

}  // namespace
}  // namespace maradune::base
