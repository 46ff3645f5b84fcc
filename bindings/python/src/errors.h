// How the module reports failure: the interpreter's way. Every entry point
// returns null (or -1) with a Python exception set, and no C++ exception
// crosses into the interpreter (guarded()). A caller's mistake raises an
// exception of its own kind: TypeError for a call of the wrong shape or an
// argument of the wrong type, ValueError carrying the anonymizer's message
// for an AnonymizeError; an exception that the interpreter or user code
// raises while an argument is converted passes unchanged. Running out of
// memory raises MemoryError, wherever it happens: std::bad_alloc from
// either library is raised as the interpreter's own, and so is the
// interpreter's failure to make a result object. A call abandoned for a
// signal raises the signal handler's exception. Anything else a
// library throws is an internal fault: PanicException, a BaseException
// that ordinary handlers do not catch, carrying the fault's message.

#ifndef MARADUNE_PYTHON_ERRORS_H_
#define MARADUNE_PYTHON_ERRORS_H_

#include <cxxabi.h>

#include <string_view>

#include "python_api.h"

namespace maradune::python {

// Raises pyo3_runtime.PanicException (a BaseException subclass, created on
// first use) carrying `message`, after writing the fault report to standard
// error. Always leaves an exception set.
void raise_panic(std::string_view message);

// Whether `exception` is a PanicException instance.
bool is_panic(PyObject* exception);

// For a Python object that the interpreter failed to create: leaves the
// exception it set (MemoryError, as a rule) to be raised; only when it set
// none raises PanicException "PyObject pointer is null". Returns null.
PyObject* raise_null_object();

// For a C-API call that failed: makes sure an exception is set (SystemError
// "attempted to fetch exception but none was set" when the interpreter left
// none). Returns null.
PyObject* fail_with_pending_error();

// Sets the Python exception for the C++ exception being handled; call only
// inside a catch block. std::bad_alloc becomes MemoryError, any other
// exception PanicException with its message, except that work abandoned
// for a signal (base::Interrupted) leaves the signal handler's pending
// exception.
void raise_current_exception() noexcept;

// Runs `body` (which returns `R`, reporting failure as `failure` with a
// Python exception set) so that no C++ exception leaves it: one thrown
// becomes a Python exception and the result is `failure`. Every entry point
// the interpreter calls goes through this. The one unwind let through is
// the interpreter ending a thread that wants the lock back during shutdown.
template <typename R, typename Body>
R guarded(R failure, Body&& body) {
  try {
    return body();
  } catch (abi::__forced_unwind&) {
    throw;
  } catch (...) {
    raise_current_exception();
    return failure;
  }
}

}  // namespace maradune::python

#endif  // MARADUNE_PYTHON_ERRORS_H_
