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

// For a Python object that the interpreter failed to create: reports the
// pending exception through the unraisable-exception hook and raises
// PanicException "PyObject pointer is null". Returns null.
PyObject* raise_null_object();

// For a C-API call that failed: makes sure an exception is set (SystemError
// "attempted to fetch exception but none was set" when the interpreter left
// none). Returns null.
PyObject* fail_with_pending_error();

// Sets the Python exception for the C++ exception being handled; call only
// inside a catch block. std::bad_alloc becomes MemoryError, any other
// exception PanicException with its message, except that an analysis
// abandoned for a signal (analyzer::AnalysisInterrupted) leaves the signal
// handler's pending exception.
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
