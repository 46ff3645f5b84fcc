#ifndef MARADUNE_PYTHON_INTERPRETER_LOCK_H_
#define MARADUNE_PYTHON_INTERPRETER_LOCK_H_

#include "python_api.h"

namespace maradune::python {

// Lets other Python threads run while the calling thread does work that
// touches no Python object. Constructed with the interpreter lock held and
// `release` true, it releases the lock; it takes the lock back when
// destroyed, also when an exception unwinds through it. With `release`
// false it does nothing, so a caller can decide by the size of the work.
//
// A thread that comes back for the lock while the interpreter shuts down is
// ended by the interpreter on the spot (a forced unwind); the destructor
// lets that unwind pass instead of ending the process.
class InterpreterLockRelease {
 public:
  explicit InterpreterLockRelease(bool release = true)
      : saved_(release ? PyEval_SaveThread() : nullptr) {}
  ~InterpreterLockRelease() noexcept(false) {
    if (saved_ != nullptr) PyEval_RestoreThread(saved_);
  }
  InterpreterLockRelease(const InterpreterLockRelease&) = delete;
  InterpreterLockRelease& operator=(const InterpreterLockRelease&) = delete;

  // Runs `body` with the lock held: takes it back for the length of the
  // call if it is released. Should anything unwind out of it, the lock
  // stays held and the destructor has nothing left to do.
  template <typename Body>
  auto with_lock(Body&& body) {
    if (saved_ == nullptr) return body();
    PyThreadState* state = saved_;
    saved_ = nullptr;
    PyEval_RestoreThread(state);
    auto result = body();
    saved_ = PyEval_SaveThread();
    return result;
  }

 private:
  PyThreadState* saved_;
};

}  // namespace maradune::python

#endif  // MARADUNE_PYTHON_INTERPRETER_LOCK_H_
