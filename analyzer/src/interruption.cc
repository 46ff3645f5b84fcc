#include "interruption.h"

#include <algorithm>
#include <limits>

#include "maradune/analyzer/analyze_options.h"

namespace maradune::analyzer {
namespace interruption_internal {
namespace {

using Clock = std::chrono::steady_clock;

// The caller's check runs this often; well inside the 50 ms in which a
// Ctrl-C should be noticed, rare enough that re-taking a lock for it costs
// little.
constexpr Clock::duration kCheckInterval = std::chrono::milliseconds(20);
// The clock is read about this often: polls come at any rate, from every
// few nanoseconds in a tight loop to milliseconds apart, and the stride
// between clock reads follows their measured rate. The cap bounds how long
// a loop whose polls suddenly slow down can run unchecked.
constexpr Clock::duration kClockInterval = std::chrono::milliseconds(1);
constexpr std::uint32_t kMaxStride = 256;
constexpr std::uint32_t kIdle = std::numeric_limits<std::uint32_t>::max();

}  // namespace

thread_local PollState poll_state;

void poll_slowly() {
  PollState& s = poll_state;
  if (s.check == nullptr) {
    s.countdown = kIdle;
    return;
  }
  const Clock::time_point now = Clock::now();
  const Clock::duration elapsed = now - s.last_clock;
  s.last_clock = now;
  if (elapsed < kClockInterval / 2) {
    s.stride = std::min(s.stride * 2, kMaxStride);
  } else if (elapsed > kClockInterval * 2) {
    // Scale down at once: one slow stretch must not hide the next 50 ms.
    const auto scaled = static_cast<std::uint64_t>(s.stride) * kClockInterval.count() /
                        static_cast<std::uint64_t>(elapsed.count());
    s.stride = static_cast<std::uint32_t>(std::max<std::uint64_t>(scaled, 1));
  }
  s.countdown = s.stride;
  if (now < s.next_check) return;
  s.next_check = now + kCheckInterval;
  if ((*s.check)()) throw AnalysisInterrupted();
}

}  // namespace interruption_internal

InterruptionScope::InterruptionScope(const std::function<bool()>& check)
    : saved_(interruption_internal::poll_state) {
  interruption_internal::PollState& s = interruption_internal::poll_state;
  if (!check) {
    s = interruption_internal::PollState{};
    s.countdown = interruption_internal::kIdle;
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  s.check = &check;
  s.countdown = 1;
  s.stride = 1;
  s.last_clock = now;
  s.next_check = now + interruption_internal::kCheckInterval;
}

InterruptionScope::~InterruptionScope() { interruption_internal::poll_state = saved_; }

}  // namespace maradune::analyzer
