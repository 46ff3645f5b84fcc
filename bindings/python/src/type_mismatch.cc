/*
 * Raises TypeError naming the offending object's type by its __qualname__, or by a fixed name when
 * that cannot be read as a str.
 */
#include "type_mismatch.h"

#include "py_ref.h"

namespace maradune::python {

// The messages and the stand-in type name are fixed text, callers depend
// on them.
bool raise_type_mismatch(PyObject* object, PyObject* expected) {
  if (object == Py_None) {
    PyErr_Format(PyExc_TypeError, "'None' is not an instance of '%U'", expected);
    return false;
  }
  PyRef name(PyObject_GetAttrString(reinterpret_cast<PyObject*>(Py_TYPE(object)),
                                    "__qualname__"));
  // A failed lookup leaves an exception set, and a non-str result cannot fill %U, so both are
  // cleared before the fixed name replaces them.
  if (!name || !PyUnicode_Check(name.get())) {
    PyErr_Clear();
    name.reset(PyUnicode_FromString("<failed to extract type name>"));
    if (!name) return false;
  }
  PyErr_Format(PyExc_TypeError, "'%U' object is not an instance of '%U'", name.get(), expected);
  return false;
}

bool raise_type_mismatch(PyObject* object, const char* expected) {
  // When decoding fails, its exception is left set instead of the TypeError.
  PyRef name(PyUnicode_FromString(expected));
  if (!name) return false;
  return raise_type_mismatch(object, name.get());
}

}  // namespace maradune::python
