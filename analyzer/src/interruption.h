#ifndef MARADUNE_ANALYZER_INTERRUPTION_H_
#define MARADUNE_ANALYZER_INTERRUPTION_H_

#include <cstdint>
#include <functional>

namespace maradune::analyzer {

// Cooperative interruption of a long analysis. The engine installs the
// caller's check (AnalyzeOptions::interrupt_requested) for the length of a
// call; loops that can run long call interruption_point() now and then.

namespace interruption_internal {

struct PollState {
  const std::function<bool()>* check = nullptr;
  std::uint32_t countdown = 0;
  std::uint32_t stride = 1;
  std::int64_t last_clock = 0;  // nanoseconds, coarse clock
  std::int64_t next_check = 0;
};

extern thread_local PollState poll_state;

void poll_slowly();

}  // namespace interruption_internal

// A place where the current analysis may be abandoned: throws
// AnalysisInterrupted when the installed check asks for it. Without an
// installed check it does nothing. Costs a decrement and a branch on most
// calls: a coarse clock is read at most every 8 calls, and the check runs
// when about 20 ms have passed since the last one. So a loop should call it
// once per iteration, and an iteration should take well under 5 ms.
inline void interruption_point() {
  if (--interruption_internal::poll_state.countdown == 0) interruption_internal::poll_slowly();
}

// Installs `check` (empty: none) as the calling thread's interruption check
// while the scope lives; restores the previous one when it ends.
class InterruptionScope {
 public:
  explicit InterruptionScope(const std::function<bool()>& check);
  ~InterruptionScope();
  InterruptionScope(const InterruptionScope&) = delete;
  InterruptionScope& operator=(const InterruptionScope&) = delete;

 private:
  interruption_internal::PollState saved_;
};

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_INTERRUPTION_H_
