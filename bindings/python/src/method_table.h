#ifndef MARADUNE_PYTHON_METHOD_TABLE_H_
#define MARADUNE_PYTHON_METHOD_TABLE_H_

#include "python_api.h"

namespace maradune::python {

// The interpreter's keyword-call signature: self, positional tuple, keyword
// dict or null.
using KeywordEntry = PyObject* (*)(PyObject*, PyObject*, PyObject*);

// `entry` in the form a PyMethodDef with METH_VARARGS | METH_KEYWORDS
// stores it; the interpreter calls it back with its real signature.
inline PyCFunction keyword_entry(KeywordEntry entry) {
  return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(entry));
}

}  // namespace maradune::python

#endif  // MARADUNE_PYTHON_METHOD_TABLE_H_
