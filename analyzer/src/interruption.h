#ifndef MARADUNE_ANALYZER_INTERRUPTION_H_
#define MARADUNE_ANALYZER_INTERRUPTION_H_

#include <chrono>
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
  std::chrono::steady_clock::time_point last_clock;
  std::chrono::steady_clock::time_point next_check;
};

extern thread_local PollState poll_state;

void poll_slowly();

}  // namespace interruption_internal

// A place where the current analysis may be abandoned: throws
// AnalysisInterrupted when the installed check asks for it. Costs a
// decrement and a branch on most calls; the clock is read about once a
// millisecond of work (at most every 256 calls), and the check runs about
// every 20 ms. Without an installed check it does nothing. Loops whose
// iterations may each take long should call it once per iteration.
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
