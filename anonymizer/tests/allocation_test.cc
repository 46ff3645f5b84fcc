// How the engine behaves toward the allocator: it copies no more than it
// must, and running out of memory leaves it as std::bad_alloc. Every
// allocation of this test binary goes through the counting operator new
// below; the counters do nothing unless a test arms them.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "maradune/anonymizer/anonymizing_engine.h"

namespace {

// The allocation that fails: the next one when 0. Only that one fails, as
// when a single large request cannot be met; -1 never fails.
std::atomic<long> allocations_until_failure{-1};
std::atomic<std::size_t> bytes_allocated{0};

// Counts and, when armed, fails. Every plain allocation form below comes
// here, so that each pointer is released by the matching replacement.
void* counted_allocation(std::size_t size) {
  bytes_allocated.fetch_add(size, std::memory_order_relaxed);
  const long left = allocations_until_failure.load(std::memory_order_relaxed);
  if (left >= 0) {
    allocations_until_failure.store(left - 1, std::memory_order_relaxed);
    if (left == 0) return nullptr;
  }
  return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* p = counted_allocation(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return counted_allocation(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return counted_allocation(size);
}

// The forms above allocate with malloc, so free is the matching release;
// GCC cannot see that through the replacement.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace maradune::anonymizer {
namespace {

std::vector<DetectedSpan> spans_over(const std::string& text, std::size_t count) {
  std::vector<DetectedSpan> spans;
  for (std::size_t i = 0; i < count; ++i) {
    spans.push_back({i % 2 == 0 ? "A" : "B", 2 * i, 2 * i + 1, 0.5});
  }
  EXPECT_LE(2 * count, text.size());
  return spans;
}

TEST(AllocationTest, ParametersAreNotCopiedPerSpan) {
  // A large parameter the operator never reads once cost a copy per span.
  const AnonymizingEngine engine;
  const std::string text(2000, 'x');
  OperatorSettingMap settings;
  settings["DEFAULT"] = {"replace", {{"unused", ParamValue::string(std::string(1 << 20, 'u'))}}};
  const std::size_t before = bytes_allocated.load();
  Result<AnonymizeOutcome> outcome = engine.anonymize(text, spans_over(text, 1000), settings);
  const std::size_t used = bytes_allocated.load() - before;
  ASSERT_TRUE(outcome.ok()) << outcome.error().message();
  EXPECT_LT(used, std::size_t{8} << 20);
  // Each span still sees its own entity type.
  EXPECT_EQ(outcome.value().text.substr(0, 8), "<A>x<B>x");
}

TEST(AllocationTest, OutOfMemoryLeavesAsBadAlloc) {
  // Fail each allocation of the call in turn: the call either gives the
  // whole outcome or throws std::bad_alloc. It never turns the failure into
  // an error value (which a caller would take for a refused input), and the
  // engine is left as it was: the next call gives the same outcome.
  const AnonymizingEngine engine;
  const std::string text = "Call Ann at 555-0100 or mail ann@example.com today.";
  OperatorSettingMap settings;
  settings["PERSON"] = {"mask", {{"masking_char", ParamValue::string("#")}}};
  settings["PHONE_NUMBER"] = {"hash", {}};
  settings["DEFAULT"] = {"surrogate", {}};
  const std::vector<DetectedSpan> spans = {
      {"PERSON", 5, 8, 0.8}, {"PHONE_NUMBER", 12, 20, 0.7}, {"EMAIL_ADDRESS", 29, 44, 0.9}};
  Result<AnonymizeOutcome> expected = engine.anonymize(text, spans, settings);
  ASSERT_TRUE(expected.ok()) << expected.error().message();
  const auto same_outcome = [&](const AnonymizeOutcome& outcome) {
    if (outcome.text != expected.value().text) return false;
    if (outcome.replacements.size() != expected.value().replacements.size()) return false;
    for (std::size_t i = 0; i < outcome.replacements.size(); ++i) {
      const AnonymizedItem& a = outcome.replacements[i];
      const AnonymizedItem& b = expected.value().replacements[i];
      if (a.text != b.text || a.start != b.start || a.end != b.end ||
          a.operator_name != b.operator_name || a.entity_type != b.entity_type) {
        return false;
      }
    }
    return true;
  };

  bool succeeded = false;
  long failures = 0;
  for (long n = 0; !succeeded && n < 10000; ++n) {
    std::vector<DetectedSpan> copy = spans;
    allocations_until_failure.store(n);
    try {
      Result<AnonymizeOutcome> outcome = engine.anonymize(text, std::move(copy), settings);
      // Past the end of the call's allocations nothing failed.
      succeeded = allocations_until_failure.exchange(-1) >= 0;
      ASSERT_TRUE(outcome.ok()) << "allocation " << n << ": " << outcome.error().message();
      EXPECT_TRUE(same_outcome(outcome.value())) << "allocation " << n;
    } catch (const std::bad_alloc&) {
      allocations_until_failure.store(-1);
      ++failures;
      Result<AnonymizeOutcome> again = engine.anonymize(text, spans, settings);
      ASSERT_TRUE(again.ok()) << "after allocation " << n << ": " << again.error().message();
      EXPECT_TRUE(same_outcome(again.value())) << "after allocation " << n;
    }
  }
  EXPECT_TRUE(succeeded);
  // Every allocation of the call was made to fail once.
  EXPECT_GT(failures, 10);
}

}  // namespace
}  // namespace maradune::anonymizer
