#include "interruption.h"

#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "maradune/analyzer/analyzer_engine.h"

namespace maradune::analyzer {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A lent recognizer whose work is `burst` instant interruption points, then
// a loop of `iterations` steps of `step` busy time each, with an
// interruption point per step. Reports one span.
class SlowRecognizer : public Recognizer {
 public:
  SlowRecognizer(int iterations, Clock::duration step, int burst = 0)
      : iterations_(iterations), burst_(burst), step_(step) {}

  const std::string& name() const override { return name_; }
  std::vector<std::string> supported_entities() const override { return {"SLOW"}; }
  const std::string& language() const override { return language_; }
  bool applies_to_all_languages() const override { return true; }
  std::vector<Detection> analyze(std::string_view, const std::vector<std::string>&,
                                 const NlpOutput*) const override {
    for (int i = 0; i < burst_; ++i) interruption_point();
    for (int i = 0; i < iterations_; ++i) {
      const Clock::time_point until = Clock::now() + step_;
      while (Clock::now() < until) {
      }
      interruption_point();
    }
    Detection d;
    d.entity_type = "SLOW";
    d.start = 0;
    d.end = 4;
    d.score = 0.5;
    return {d};
  }

 private:
  std::string name_ = "SlowRecognizer", language_ = "en";
  int iterations_, burst_;
  Clock::duration step_;
};

// The calling thread's processor time: stretches of work are measured in
// it, so that a loaded machine that deschedules the test cannot lengthen
// them (the checks follow the wall clock, which never runs slower).
std::chrono::nanoseconds cpu_now() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// The longest stretch of work without a check: from the start of the call
// to the first check, between checks, and from the last check to the end.
std::chrono::nanoseconds longest_gap(std::chrono::nanoseconds start,
                                     const std::vector<std::chrono::nanoseconds>& checks,
                                     std::chrono::nanoseconds end) {
  std::chrono::nanoseconds gap{};
  std::chrono::nanoseconds previous = start;
  for (std::chrono::nanoseconds t : checks) {
    gap = std::max(gap, t - previous);
    previous = t;
  }
  return std::max(gap, end - previous);
}

// However often the work polls, from every microsecond to every 5 ms, the
// check runs within about 25 ms of work plus 8 polls (20 ms interval, a
// 4 ms clock tick, up to 8 polls unread), and a check that never asks to
// stop leaves the result as it is. The bound allows for a loaded machine.
TEST(Interruption, CheckRunsOftenWhateverThePollRate) {
  const AnalyzerEngine engine;
  const std::string text = "call 212-555-0147 now, mail jo@example.com";
  struct Case {
    int iterations;
    Clock::duration step;
    int burst = 0;
  } cases[] = {
      {300000, std::chrono::microseconds(1)},
      {3000, std::chrono::microseconds(100)},
      {60, milliseconds(5)},
      {30, milliseconds(10), 100000},  // slow polls right after a burst of quick ones
  };
  for (const Case& c : cases) {
    SlowRecognizer quick(1, c.step);
    AnalyzeOptions options;
    options.extra_recognizers = {&quick};
    const std::vector<Detection> expected = engine.analyze(text, "en", options);

    SlowRecognizer slow(c.iterations, c.step, c.burst);
    options.extra_recognizers = {&slow};

    // Under heavy load even processor time stretches now and then (a
    // virtual machine's may go on while its host runs something else): the
    // best of three calls is taken.
    std::chrono::nanoseconds best = std::chrono::nanoseconds::max();
    size_t best_checks = 0;
    const std::chrono::nanoseconds limit = 8 * c.step + milliseconds(150);
    for (int attempt = 0; attempt < 3 && best > limit; ++attempt) {
      std::vector<std::chrono::nanoseconds> checks;
      options.interrupt_requested = [&checks] {
        checks.push_back(cpu_now());
        return false;
      };
      const std::chrono::nanoseconds start = cpu_now();
      const std::vector<Detection> found = engine.analyze(text, "en", options);
      const std::chrono::nanoseconds end = cpu_now();

      ASSERT_EQ(found.size(), expected.size());
      for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].entity_type, expected[i].entity_type);
        EXPECT_EQ(found[i].start, expected[i].start);
        EXPECT_EQ(found[i].end, expected[i].end);
      }
      EXPECT_GE(checks.size(), 8u) << c.iterations << " polls";
      if (longest_gap(start, checks, end) < best) {
        best = longest_gap(start, checks, end);
        best_checks = checks.size();
      }
    }
    EXPECT_LE(best, limit) << c.iterations << " polls, " << best_checks << " checks";
  }
}

// A check that asks to stop ends the call with AnalysisInterrupted within
// one check interval; the engine is then as it was, and outside a call an
// interruption point does nothing.
TEST(Interruption, StopUnwindsAndLeavesTheEngineUsable) {
  const AnalyzerEngine engine;
  const std::string text = "call 212-555-0147 now, mail jo@example.com";
  SlowRecognizer slow(100000, std::chrono::microseconds(10));  // about a second
  AnalyzeOptions options;
  options.extra_recognizers = {&slow};
  int asked = 0;
  options.interrupt_requested = [&asked] { return ++asked == 3; };
  // What the process builds once, on the first call, is not the stop's time.
  engine.analyze(text, "en", AnalyzeOptions());
  const Clock::time_point start = Clock::now();
  EXPECT_THROW(engine.analyze(text, "en", options), AnalysisInterrupted);
  EXPECT_EQ(asked, 3);
  EXPECT_LT(Clock::now() - start, milliseconds(300));

  EXPECT_NO_THROW(for (int i = 0; i < 100000; ++i) interruption_point());
  const std::vector<Detection> after = engine.analyze(text, "en", AnalyzeOptions());
  std::vector<std::string> types;
  for (const Detection& d : after) types.push_back(d.entity_type);
  EXPECT_EQ(types, (std::vector<std::string>{"PHONE_NUMBER", "EMAIL_ADDRESS"}));
}

// The check belongs to the thread whose call installed it: work polling on
// another thread meanwhile is never stopped by it.
TEST(Interruption, CheckIsPerThread) {
  const AnalyzerEngine engine;
  SlowRecognizer slow(20, milliseconds(5));
  AnalyzeOptions options;
  options.extra_recognizers = {&slow};
  options.interrupt_requested = [] { return true; };
  std::thread other([] {
    const Clock::time_point until = Clock::now() + milliseconds(150);
    while (Clock::now() < until) interruption_point();
  });
  EXPECT_THROW(engine.analyze("some text", "en", options), AnalysisInterrupted);
  other.join();  // would have terminated the process had it thrown
}

}  // namespace
}  // namespace maradune::analyzer
