#include "arguments.h"

#include <algorithm>

#include "errors.h"
#include "py_ref.h"
#include "str_utf8.h"
#include "type_mismatch.h"

namespace maradune::python {
namespace {

// A sequence's length only sizes the list in advance; a lying __len__ must
// not make us reserve gigabytes.
constexpr Py_ssize_t kMaxReservedItems = 1 << 16;

// collections.abc.Sequence, imported at the first refusal of a list
// argument and kept for the process. Set only under the interpreter lock.
PyObject* sequence_type = nullptr;

PyObject* get_sequence_type() {
  if (sequence_type != nullptr) return sequence_type;
  // The import may release the interpreter lock; no C++ lock is held here.
  PyRef module(PyImport_ImportModule("collections.abc"));
  PyRef type;
  if (module) type.reset(PyObject_GetAttrString(module.get(), "Sequence"));
  if (!type || !PyType_Check(type.get())) {
    PyErr_Clear();
    raise_panic("cannot import collections.abc.Sequence");
    return nullptr;
  }
  if (sequence_type == nullptr) sequence_type = type.release();
  return sequence_type;
}

bool raise_not_a_sequence(PyObject* object) {
  PyObject* sequence = get_sequence_type();
  if (sequence == nullptr) return false;
  PyRef name(PyObject_GetAttrString(sequence, "__qualname__"));
  if (!name) return false;
  return raise_type_mismatch(object, name.get());
}

// Adds "while processing '{name}'" to the pending exception through its
// add_note method. A missing method or a failing call leaves the exception
// as it was. Returns false, for use in `return ... || note_failure(...)`.
bool note_failure(const char* name) {
  if (PyErr_Occurred() == nullptr) fail_with_pending_error();
  PyObject* type = nullptr;
  PyObject* value = nullptr;
  PyObject* traceback = nullptr;
  PyErr_Fetch(&type, &value, &traceback);
  PyErr_NormalizeException(&type, &value, &traceback);
  if (value != nullptr && !is_panic(value)) {
    if (traceback != nullptr) PyException_SetTraceback(value, traceback);
    // Fixed text, callers depend on it.
    PyRef note(PyUnicode_FromFormat("while processing '%s'", name));
    PyRef add_note(note ? PyObject_GetAttrString(value, "add_note") : nullptr);
    if (add_note) {
      PyRef result(PyObject_CallFunctionObjArgs(add_note.get(), note.get(), nullptr));
    }
    PyErr_Clear();
  }
  PyErr_Restore(type, value, traceback);
  return false;
}

// The text rule shared by every string kind: a str or str subclass, read
// as strict UTF-8 (see read_str_utf8).
bool to_text(PyObject* object, PyRef* copy, std::string_view* out) {
  if (!PyUnicode_Check(object)) return raise_type_mismatch(object, "str");
  return read_str_utf8(object, copy, out);
}

bool to_bound_text(const BoundArguments& bound, std::size_t index, std::string_view* out) {
  PyRef copy;
  if (!to_text(bound.get(index), &copy, out)) return false;
  if (copy) bound.keep_copy(index, std::move(copy));
  return true;
}

bool is_absent(PyObject* object) { return object == nullptr || object == Py_None; }

bool to_text_list(PyObject* object, std::vector<std::string>* out) {
  if (PyUnicode_Check(object)) {
    // Fixed text, callers depend on it.
    PyErr_SetString(PyExc_TypeError, "Can't extract `str` to `Vec`");
    return false;
  }
  if (!PySequence_Check(object)) return raise_not_a_sequence(object);
  const Py_ssize_t hint = PyObject_Size(object);
  if (hint < 0) PyErr_Clear();
  out->reserve(static_cast<std::size_t>(std::clamp<Py_ssize_t>(hint, 0, kMaxReservedItems)));
  PyRef iterator(PyObject_GetIter(object));
  if (!iterator) return false;
  while (PyRef item{PyIter_Next(iterator.get())}) {
    PyRef copy;
    std::string_view text;
    if (!to_text(item.get(), &copy, &text)) return false;
    out->emplace_back(text);
  }
  return PyErr_Occurred() == nullptr;
}

}  // namespace

bool extract_text(const BoundArguments& bound, std::size_t index, std::string_view* out) {
  return to_bound_text(bound, index, out) || note_failure(bound.name(index));
}

bool extract_text_or(const BoundArguments& bound, std::size_t index, std::string_view fallback,
                     std::string_view* out) {
  PyObject* object = bound.get(index);
  if (object == nullptr) {
    *out = fallback;
    return true;
  }
  return to_bound_text(bound, index, out) || note_failure(bound.name(index));
}

bool extract_optional_text(const BoundArguments& bound, std::size_t index,
                           std::optional<std::string_view>* out) {
  PyObject* object = bound.get(index);
  if (is_absent(object)) {
    out->reset();
    return true;
  }
  std::string_view text;
  if (!to_bound_text(bound, index, &text)) return note_failure(bound.name(index));
  *out = text;
  return true;
}

bool extract_optional_number(const BoundArguments& bound, std::size_t index,
                             std::optional<double>* out) {
  PyObject* object = bound.get(index);
  if (is_absent(object)) {
    out->reset();
    return true;
  }
  const double value = PyFloat_AsDouble(object);
  if (value == -1.0 && PyErr_Occurred() != nullptr) return note_failure(bound.name(index));
  *out = value;
  return true;
}

bool extract_optional_text_list(const BoundArguments& bound, std::size_t index,
                                std::optional<std::vector<std::string>>* out) {
  PyObject* object = bound.get(index);
  if (is_absent(object)) {
    out->reset();
    return true;
  }
  std::vector<std::string> items;
  if (!to_text_list(object, &items)) return note_failure(bound.name(index));
  *out = std::move(items);
  return true;
}

}  // namespace maradune::python
