#include "call_shape.h"

#include <optional>
#include <type_traits>

namespace maradune::python {
namespace {

// A signature with more parameters than BoundArguments has slots is refused
// when it is written, not found out by a write past the slots.
static_assert(std::is_constructible_v<Signature, const char*, const char* const (&)[kMaxParameters],
                                      std::size_t>);
static_assert(!std::is_constructible_v<Signature, const char*,
                                       const char* const (&)[kMaxParameters + 1], std::size_t>);

// The call-shape messages below follow the interpreter's own wording; they
// are fixed text, callers depend on them.

const char* was_or_were(Py_ssize_t count) { return count == 1 ? "was" : "were"; }

bool raise_too_many_positional(const Signature& signature, Py_ssize_t given) {
  const auto count = static_cast<Py_ssize_t>(signature.names.size());
  const auto required = static_cast<Py_ssize_t>(signature.required);
  if (required == count) {
    PyErr_Format(PyExc_TypeError, "%s takes %zd positional arguments but %zd %s given",
                 signature.display_name, count, given, was_or_were(given));
  } else {
    PyErr_Format(PyExc_TypeError,
                 "%s takes from %zd to %zd positional arguments but %zd %s given",
                 signature.display_name, required, count, given, was_or_were(given));
  }
  return false;
}

// The parameter whose name equals `key`; none for a key that is not a str.
// The names are ASCII, so comparing code points is comparing UTF-8 bytes,
// and a key that cannot be encoded (a lone surrogate) equals none of them.
// Nothing is encoded, so the key str is left as it was.
std::optional<std::size_t> parameter_index(const Signature& signature, PyObject* key) {
  if (!PyUnicode_Check(key)) return std::nullopt;
  for (std::size_t i = 0; i < signature.names.size(); ++i) {
    if (PyUnicode_CompareWithASCIIString(key, signature.names[i]) == 0) return i;
  }
  return std::nullopt;
}

// "'a'", "'a' and 'b'", "'a', 'b', and 'c'".
PyObject* quoted_name_list(const Signature& signature, const std::array<bool, kMaxParameters>& missing,
                           std::size_t missing_count) {
  PyRef text(PyUnicode_FromString(""));
  std::size_t written = 0;
  for (std::size_t i = 0; i < signature.names.size() && text; ++i) {
    if (!missing[i]) continue;
    const char* separator = "";
    if (written > 0) {
      if (written + 1 < missing_count) {
        separator = ", ";
      } else {
        separator = missing_count > 2 ? ", and " : " and ";
      }
    }
    text.reset(PyUnicode_FromFormat("%U%s'%s'", text.get(), separator, signature.names[i]));
    ++written;
  }
  return text.release();
}

bool raise_missing(const Signature& signature, const std::array<bool, kMaxParameters>& missing,
                   std::size_t missing_count) {
  PyRef names(quoted_name_list(signature, missing, missing_count));
  if (!names) return false;
  PyErr_Format(PyExc_TypeError, "%s missing %zu required positional %s: %U",
               signature.display_name, missing_count,
               missing_count == 1 ? "argument" : "arguments", names.get());
  return false;
}

}  // namespace

bool bind_arguments(PyObject* args, PyObject* kwargs, BoundArguments* bound) {
  const Signature& signature = bound->signature();
  const Py_ssize_t given = args == nullptr ? 0 : PyTuple_Size(args);
  if (given < 0) return false;
  if (static_cast<std::size_t>(given) > signature.names.size()) {
    return raise_too_many_positional(signature, given);
  }
  for (Py_ssize_t i = 0; i < given; ++i) {
    bound->slots_[static_cast<std::size_t>(i)] = PyRef::borrow(PyTuple_GetItem(args, i));
  }

  if (kwargs != nullptr) {
    Py_ssize_t position = 0;
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    while (PyDict_Next(kwargs, &position, &key, &value)) {
      std::optional<std::size_t> index = parameter_index(signature, key);
      if (!index) {
        PyErr_Format(PyExc_TypeError, "%s got an unexpected keyword argument '%S'",
                     signature.display_name, key);
        return false;
      }
      if (bound->slots_[*index]) {
        PyErr_Format(PyExc_TypeError, "%s got multiple values for argument '%s'",
                     signature.display_name, signature.names[*index]);
        return false;
      }
      bound->slots_[*index] = PyRef::borrow(value);
    }
  }

  if (static_cast<std::size_t>(given) < signature.required) {
    std::array<bool, kMaxParameters> missing{};
    std::size_t missing_count = 0;
    for (std::size_t i = static_cast<std::size_t>(given); i < signature.required; ++i) {
      if (!bound->slots_[i]) {
        missing[i] = true;
        ++missing_count;
      }
    }
    if (missing_count > 0) return raise_missing(signature, missing, missing_count);
  }
  return true;
}

}  // namespace maradune::python
