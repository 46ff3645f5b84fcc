#include "errors.h"

#include <exception>
#include <new>

#include "maradune/base/interruption.h"

namespace maradune::python {
namespace {

// The exception's qualified name, its docstring and the messages below are
// fixed text, callers depend on them.
constexpr char kPanicDoc[] =
    "Raised when the module meets an internal fault. Derived from BaseException\n"
    "so that ordinary `except Exception` handlers do not swallow it.";

// Created once, under the interpreter lock, and kept for the process.
PyObject* panic_type = nullptr;

PyObject* get_panic_type() {
  if (panic_type == nullptr) {
    PyObject* type = PyErr_NewExceptionWithDoc("pyo3_runtime.PanicException", kPanicDoc,
                                               PyExc_BaseException, nullptr);
    if (type == nullptr) return nullptr;
    // Nothing above can run Python code, but stay correct if it ever does.
    if (panic_type == nullptr) {
      panic_type = type;
    } else {
      Py_DECREF(type);
    }
  }
  return panic_type;
}

}  // namespace

void raise_panic(std::string_view message) {
  PyObject* text =
      PyUnicode_DecodeUTF8(message.data(), static_cast<Py_ssize_t>(message.size()), "replace");
  if (text == nullptr) return;  // the interpreter's error (MemoryError) stands
  PySys_FormatStderr("maradune_rs: internal fault: %U\n", text);
  PyObject* type = get_panic_type();
  if (type != nullptr) PyErr_SetObject(type, text);
  Py_DECREF(text);
}

bool is_panic(PyObject* exception) {
  return panic_type != nullptr && PyObject_TypeCheck(exception, reinterpret_cast<PyTypeObject*>(panic_type));
}

PyObject* raise_null_object() {
  // The interpreter says why it made nothing (MemoryError, as a rule);
  // only a null without a reason is a fault.
  if (PyErr_Occurred() == nullptr) raise_panic("PyObject pointer is null");
  return nullptr;
}

PyObject* fail_with_pending_error() {
  if (PyErr_Occurred() == nullptr) {
    PyErr_SetString(PyExc_SystemError, "attempted to fetch exception but none was set");
  }
  return nullptr;
}

void raise_current_exception() noexcept {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
  } catch (const base::Interrupted&) {
    // Abandoned for a signal handler's exception, which is pending.
    fail_with_pending_error();
  } catch (const std::exception& e) {
    raise_panic(e.what());
  } catch (...) {
    raise_panic("unknown C++ exception");
  }
}

}  // namespace maradune::python
