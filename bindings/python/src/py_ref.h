#ifndef MARADUNE_PYTHON_PY_REF_H_
#define MARADUNE_PYTHON_PY_REF_H_

#include "python_api.h"

namespace maradune::python {

// Owns one strong reference to a Python object (or none) and releases it
// when destroyed. The interpreter lock must be held wherever a PyRef is
// destroyed or reset.
class PyRef {
 public:
  PyRef() = default;
  // Takes over `owned`, a new reference or null.
  explicit PyRef(PyObject* owned) : object_(owned) {}
  PyRef(PyRef&& other) noexcept : object_(other.release()) {}
  PyRef& operator=(PyRef&& other) noexcept {
    reset(other.release());
    return *this;
  }
  PyRef(const PyRef&) = delete;
  PyRef& operator=(const PyRef&) = delete;
  ~PyRef() { Py_XDECREF(object_); }

  // A new strong reference to `borrowed` (which may be null).
  static PyRef borrow(PyObject* borrowed) {
    Py_XINCREF(borrowed);
    return PyRef(borrowed);
  }

  PyObject* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

  // Hands the reference to the caller.
  PyObject* release() {
    PyObject* object = object_;
    object_ = nullptr;
    return object;
  }

  void reset(PyObject* owned = nullptr) {
    PyObject* old = object_;
    object_ = owned;
    Py_XDECREF(old);
  }

 private:
  PyObject* object_ = nullptr;
};

}  // namespace maradune::python

#endif  // MARADUNE_PYTHON_PY_REF_H_
