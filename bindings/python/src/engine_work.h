#ifndef MARADUNE_PYTHON_ENGINE_WORK_H_
#define MARADUNE_PYTHON_ENGINE_WORK_H_

#include <cstddef>
#include <functional>
#include <optional>

#include "interpreter_lock.h"
#include "maradune/base/interruption.h"

namespace maradune::python {

// The stretch of a call from Python in which the engines work on its text,
// and in which the module's own loops over their results run. On a long
// text the interpreter lock is released for the length of it, so that other
// Python threads run; whatever the work reads (text, language, options,
// settings) must then not be owned by anything another thread can change or
// free, and no Python object may be touched. Pending signals are checked
// every few tens of milliseconds of work, at the interruption points of the
// engines and of the module: when a signal handler raises (Ctrl-C raises
// KeyboardInterrupt), the work is abandoned with base::Interrupted and the
// handler's exception is left set. Made with the interpreter lock held;
// holds it again once destroyed, also when unwinding.
class EngineWork {
 public:
  explicit EngineWork(std::size_t text_bytes);
  EngineWork(const EngineWork&) = delete;
  EngineWork& operator=(const EngineWork&) = delete;

  // The check to give an engine's options; empty when the calling thread
  // runs no signal handlers.
  const std::function<bool()>& interrupt_requested() const { return check_; }

 private:
  const bool checks_signals_;
  InterpreterLockRelease unlocked_;
  const std::function<bool()> check_;
  // For the module's own loops, which take long only on a long text.
  std::optional<base::InterruptionScope> scope_;
};

}  // namespace maradune::python

#endif  // MARADUNE_PYTHON_ENGINE_WORK_H_
