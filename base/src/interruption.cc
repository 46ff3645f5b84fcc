#include "maradune/base/interruption.h"

#include <time.h>

#include <algorithm>
#include <limits>

namespace maradune::base {
namespace interruption_internal {
namespace {

// The caller's check runs this often: well inside the 50 ms in which a
// Ctrl-C should be noticed, rare enough that re-taking the interpreter lock
// for it costs little.
constexpr std::int64_t kCheckIntervalNs = 20'000'000;
// Polls come at any rate, from every few nanoseconds in a tight loop to
// milliseconds apart. The clock is read at every poll once they come
// slower than its resolution, and at most every kMaxStride polls.
constexpr std::uint32_t kMaxStride = 8;
constexpr std::uint32_t kIdle = std::numeric_limits<std::uint32_t>::max();

// A few nanoseconds to read, with a resolution of a few milliseconds:
// plenty for a 20 ms interval.
std::int64_t coarse_now_ns() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
  return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

thread_local PollState poll_state;
std::int64_t (*poll_clock)() = coarse_now_ns;

void poll_slowly() {
  PollState& s = poll_state;
  if (s.check == nullptr) {
    s.countdown = kIdle;
    return;
  }
  const std::int64_t now = poll_clock();
  s.stride = now == s.last_clock ? std::min(s.stride * 2, kMaxStride) : 1;
  s.countdown = s.stride;
  s.last_clock = now;
  if (now < s.next_check) return;
  s.next_check = now + kCheckIntervalNs;
  if ((*s.check)()) throw Interrupted();
}

}  // namespace interruption_internal

InterruptionScope::InterruptionScope(const std::function<bool()>& check)
    : saved_(interruption_internal::poll_state) {
  using namespace interruption_internal;
  PollState& s = poll_state;
  s = PollState{};
  if (!check) {
    s.countdown = kIdle;
    return;
  }
  s.check = &check;
  s.countdown = 1;
  s.last_clock = poll_clock();
  s.next_check = s.last_clock + kCheckIntervalNs;
}

InterruptionScope::~InterruptionScope() { interruption_internal::poll_state = saved_; }

}  // namespace maradune::base
