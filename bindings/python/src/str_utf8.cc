#include "str_utf8.h"

#include <cstddef>

namespace maradune::python {
namespace {

// str.isascii itself, looked up once and kept for the process, so that a
// subclass's own isascii plays no part. Null when the lookup failed.
PyObject* str_isascii() {
  static PyObject* const method = [] {
    PyObject* found =
        PyObject_GetAttrString(reinterpret_cast<PyObject*>(&PyUnicode_Type), "isascii");
    if (found == nullptr) PyErr_Clear();
    return found;
  }();
  return method;
}

// Whether `str` holds only ASCII characters; false when that cannot be told.
bool is_ascii(PyObject* str) {
  PyObject* method = str_isascii();
  PyRef answer(method != nullptr ? PyObject_CallFunctionObjArgs(method, str, nullptr) : nullptr);
  if (!answer) PyErr_Clear();
  return answer.get() == Py_True;
}

}  // namespace

bool read_str_utf8(PyObject* str, PyRef* copy, std::string_view* out) {
  if (is_ascii(str)) {
    // An ASCII str's storage is its UTF-8 form: nothing is cached or copied.
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(str, &size);
    if (data != nullptr) {
      *out = {data, static_cast<std::size_t>(size)};
      return true;
    }
    PyErr_Clear();  // the encoder below reports what went wrong
  }
  // Reading a non-ASCII str's UTF-8 form in place would make the str keep
  // that form for good; it is encoded into a copy instead (the
  // interpreter's encoder beats one of ours fed through a UCS-4 copy).
  copy->reset(PyUnicode_AsUTF8String(str));
  if (!*copy) return false;
  *out = {PyBytes_AsString(copy->get()), static_cast<std::size_t>(PyBytes_Size(copy->get()))};
  return true;
}

}  // namespace maradune::python
