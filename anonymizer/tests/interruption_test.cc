// How the engine polls its caller's interruption check. The polls read a
// substituted clock that advances 1 ms a read, so that the check runs once
// per 20 polls and the number of checks counts the work that polled.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "maradune/anonymizer/anonymizing_engine.h"
#include "maradune/base/interruption.h"

namespace maradune::anonymizer {
namespace {

std::int64_t stepping_now = 0;
std::int64_t stepping_clock() { return stepping_now += 1'000'000; }

class InterruptionTest : public ::testing::Test {
 protected:
  void SetUp() override { base::interruption_internal::poll_clock = stepping_clock; }
  void TearDown() override { base::interruption_internal::poll_clock = saved_clock_; }

 private:
  std::int64_t (*saved_clock_)() = base::interruption_internal::poll_clock;
};

constexpr std::uint64_t kSpans = 20'000;
constexpr std::uint64_t kPollsPerCheck = 20;

// kSpans spans of "ab", one every three bytes: ordered and disjoint, or,
// with `overlapping`, each also overlapped by a weaker span a byte later.
std::vector<DetectedSpan> dense_spans(bool overlapping) {
  std::vector<DetectedSpan> spans;
  for (std::uint64_t i = 0; i < kSpans; ++i) {
    spans.push_back({"E", 3 * i, 3 * i + 2, 0.5});
    if (overlapping) spans.push_back({"W", 3 * i + 1, 3 * i + 3, 0.4});
  }
  return spans;
}

const std::string& dense_text() {
  static const std::string* const text = [] {
    auto* t = new std::string();
    for (std::uint64_t i = 0; i < kSpans; ++i) t->append("ab ");
    return t;
  }();
  return *text;
}

const OperatorSettingMap& hash_everything() {
  static const OperatorSettingMap* const settings =
      new OperatorSettingMap{{"DEFAULT", {"hash", {}}}};
  return *settings;
}

// The checks one call makes (whether it succeeds or not), with `stop_at` (0: never) the check that
// answers true. Sets `*interrupted` to whether the call threw.
int checks_of(std::vector<DetectedSpan> spans, bool record, int stop_at, bool* interrupted) {
  int checks = 0;
  AnonymizeOptions options;
  options.record_replacements = record;
  options.interrupt_requested = [&] { return ++checks == stop_at; };
  static const AnonymizingEngine engine;
  *interrupted = false;
  try {
    (void)engine.anonymize(dense_text(), std::move(spans), hash_everything(), options);
  } catch (const base::Interrupted&) {
    *interrupted = true;
  }
  return checks;
}

int checks_of(std::vector<DetectedSpan> spans, bool record) {
  bool interrupted;
  return checks_of(std::move(spans), record, 0, &interrupted);
}

TEST_F(InterruptionTest, EveryPhasePolls) {
  const int per_pass = static_cast<int>(kSpans / kPollsPerCheck);
  // Validation alone: the last span is refused once all are checked.
  std::vector<DetectedSpan> refused = dense_spans(false);
  refused.push_back({"E", 0, dense_text().size() + 1, 0.5});
  const int validation = checks_of(refused, false);
  EXPECT_GE(validation, per_pass - 1);

  // Ordered disjoint spans: validation, then the operators and the output.
  const int text_only = checks_of(dense_spans(false), false);
  EXPECT_GE(text_only - validation, per_pass - 2);
  // The replacement list, ordered last first.
  const int with_items = checks_of(dense_spans(false), true);
  EXPECT_GE(with_items - text_only, per_pass - 2);
  // Overlapping spans are ranked (a sort, a comparison a poll), filtered
  // and put back in order by start, all of it polled.
  const int selected = checks_of(dense_spans(true), false);
  const int sort_comparisons = static_cast<int>(2 * kSpans * 14 / 2);  // at least n/2 log2 n
  EXPECT_GE(selected - text_only, sort_comparisons / static_cast<int>(kPollsPerCheck));
}

// The process's address space in bytes.
std::size_t mapped_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  statm >> pages;
  return pages * 4096;
}

TEST_F(InterruptionTest, StopThrowsAtAnyCheckAndKeepsNothing) {
  const AnonymizingEngine engine;
  const OperatorSettingMap wide{
      {"DEFAULT", {"replace", {{"new_value", ParamValue::string(std::string(256, 'v'))}}}}};
  // Stops at checks throughout the call, with outputs of a few megabytes
  // built in blocks of pages of their own.
  const auto stop_throughout = [&](bool overlapping) {
    const int total = checks_of(dense_spans(overlapping), true);
    ASSERT_GT(total, 10);
    for (int stop_at = 1; stop_at <= total; stop_at += total / 10) {
      bool interrupted = false;
      checks_of(dense_spans(overlapping), true, stop_at, &interrupted);
      EXPECT_TRUE(interrupted) << "check " << stop_at;
      int checks = 0;
      AnonymizeOptions options;
      options.interrupt_requested = [&] { return ++checks == stop_at; };
      EXPECT_THROW((void)engine.anonymize(dense_text(), dense_spans(overlapping), wide, options),
                   base::Interrupted);
    }
  };
  for (const bool overlapping : {false, true}) {
    SCOPED_TRACE(overlapping ? "overlapping" : "disjoint");
    stop_throughout(overlapping);
    // Once the heap has grown to what the calls need, more abandoned calls
    // leave nothing mapped: one that left its blocks would add megabytes.
    const std::size_t mapped = mapped_bytes();
    for (int round = 0; round < 3; ++round) stop_throughout(overlapping);
#ifndef __SANITIZE_ADDRESS__  // whose quarantine holds freed memory for a while
    EXPECT_LT(mapped_bytes(), mapped + (std::size_t{2} << 20));
#endif
  }
  // The check was the call's own: none is left installed.
  EXPECT_NO_THROW(for (int i = 0; i < 1000; ++i) base::interruption_point());
  // And the engine gives what it gave.
  Result<AnonymizeOutcome> outcome = engine.anonymize("ab", {{"E", 0, 2, 0.5}}, {});
  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(outcome.value().text, "<E>");
}

}  // namespace
}  // namespace maradune::anonymizer
