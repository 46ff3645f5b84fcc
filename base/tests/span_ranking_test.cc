/*
 * Tests ranks_before, which by these cases puts higher scores first, then longer spans, then
 * earlier starts, with NaN tying on score, and stable_merge_sort, which must match
 * std::stable_sort under a consistent comparator and return a permutation under any other.
 */
#include "maradune/base/span_ranking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "maradune/base/stable_merge_sort.h"

namespace maradune::base {
namespace {

// id tells the spans apart after sorting.
struct Span {
  std::uint64_t start;
  std::uint64_t end;
  double score;
  int id;
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(SpanRankingTest, ScoreThenLengthThenStart) {
  struct Case {
    Span a, b;
    // a_first is the expected ranks_before(a, b) and b_first the reverse; both false means neither
    // ranks first.
    bool a_first, b_first;
  } cases[] = {
      {{0, 20, 0.5, 0}, {5, 10, 0.9, 1}, false, true},  // score first
      {{0, 10, 0.5, 0}, {2, 12, 0.5, 1}, true, false},  // equal length: earlier start
      {{4, 20, 0.5, 0}, {0, 10, 0.5, 1}, true, false},  // longer, whatever its start
      {{0, 5, kNaN, 0}, {0, 9, 0.9, 1}, false, true},   // NaN ties on score: length decides
      {{0, 9, kNaN, 0}, {0, 5, 0.9, 1}, true, false},
      {{3, 3, 0.5, 0}, {3, 3, 0.5, 1}, false, false},   // equal on every key
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ranks_before(c.a, c.b), c.a_first) << c.a.id << " vs " << c.b.id;
    EXPECT_EQ(ranks_before(c.b, c.a), c.b_first);
  }
}

TEST(StableMergeSortTest, MatchesStableSortAndSurvivesInconsistentOrders) {
  std::mt19937 gen(5);
  for (int round = 0; round < 200; ++round) {
    std::vector<std::pair<int, int>> items;
    // Keys 0 to 4 force many ties, and the second field records the original order, which
    // stability must keep.
    for (int i = 0, n = static_cast<int>(gen() % 50); i < n; ++i) {
      items.push_back({static_cast<int>(gen() % 5), i});
    }
    auto expected = items;
    const auto by_key = [](const auto& a, const auto& b) { return a.first < b.first; };
    std::stable_sort(expected.begin(), expected.end(), by_key);
    auto actual = items;
    stable_merge_sort(actual, by_key);
    EXPECT_EQ(actual, expected);
    // A comparator that answers at random: still a permutation.
    auto shuffled = items;
    // A random comparator is no strict weak order; sorting both lists afterwards checks only that
    // no item was lost or duplicated.
    stable_merge_sort(shuffled, [&gen](const auto&, const auto&) { return gen() % 2 == 0; });
    std::sort(shuffled.begin(), shuffled.end());
    std::sort(items.begin(), items.end());
    EXPECT_EQ(shuffled, items);
  }
}

// Without NaN the ranking is a strict weak order, so any stable sort gives
// the same list; with NaN the merge sort still returns every span.
TEST(StableMergeSortTest, RanksSpansLikeStdStableSort) {
  std::mt19937 gen(11);
  for (int round = 0; round < 300; ++round) {
    std::vector<Span> spans;
    const bool with_nan = round % 3 == 0;
    for (int i = 0, n = static_cast<int>(gen() % 40); i < n; ++i) {
      const std::uint64_t start = gen() % 20;
      // In every third round about a quarter of the scores are NaN; the others are 0, 0.25, 0.5 or
      // 0.75, so ties are frequent.
      const double score = with_nan && gen() % 4 == 0 ? kNaN : static_cast<double>(gen() % 4) / 4;
      spans.push_back({start, start + gen() % 5, score, i});
    }
    auto actual = spans;
    stable_merge_sort(actual, ranks_before<Span>);
    std::vector<int> ids;
    for (const Span& s : actual) ids.push_back(s.id);
    // With NaN the ranking is no strict weak order, so std::stable_sort is not run; the ids only
    // have to appear once each.
    if (with_nan) {
      std::sort(ids.begin(), ids.end());
      for (int i = 0; i < static_cast<int>(ids.size()); ++i) ASSERT_EQ(ids[i], i);
      continue;
    }
    auto expected = spans;
    std::stable_sort(expected.begin(), expected.end(), ranks_before<Span>);
    for (std::size_t i = 0; i < spans.size(); ++i) ASSERT_EQ(ids[i], expected[i].id);
  }
}

}  // namespace
}  // namespace maradune::base
