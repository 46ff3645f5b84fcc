#ifndef MARADUNE_BASE_INTERRUPTION_H_
#define MARADUNE_BASE_INTERRUPTION_H_

#include <cstdint>
#include <exception>
#include <functional>

namespace maradune::base {

// Cooperative interruption of a long call. A library installs its caller's
// check for the length of a call (InterruptionScope); loops that can run
// long call interruption_point() now and then.

// Thrown from an interruption point when the installed check asks to stop.
// Nothing of the abandoned call is kept.
class Interrupted : public std::exception {
 public:
  const char* what() const noexcept override { return "interrupted"; }
};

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

// The clock the polls read, in nanoseconds. Tests substitute one that
// advances a fixed step per read, which makes the checks count polls.
extern std::int64_t (*poll_clock)();

}  // namespace interruption_internal

// A place where the current call may be abandoned: throws Interrupted when
// the installed check asks for it. Without an installed check it does
// nothing. Costs a decrement and a branch on most calls: a coarse clock is
// read at most every 8 calls, and the check runs when about 20 ms have
// passed since the last one. So a loop should call it once per iteration,
// and an iteration should take well under 5 ms.
inline void interruption_point() {
  if (--interruption_internal::poll_state.countdown == 0) interruption_internal::poll_slowly();
}

// Installs `check` (empty: none) as the calling thread's interruption check
// while the scope lives; restores the previous one when it ends. `check`
// must outlive the scope.
class InterruptionScope {
 public:
  explicit InterruptionScope(const std::function<bool()>& check);
  ~InterruptionScope();
  InterruptionScope(const InterruptionScope&) = delete;
  InterruptionScope& operator=(const InterruptionScope&) = delete;

 private:
  interruption_internal::PollState saved_;
};

}  // namespace maradune::base

#endif  // MARADUNE_BASE_INTERRUPTION_H_
