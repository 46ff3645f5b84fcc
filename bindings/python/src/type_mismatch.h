#ifndef MARADUNE_PYTHON_TYPE_MISMATCH_H_
#define MARADUNE_PYTHON_TYPE_MISMATCH_H_

#include "python_api.h"

namespace maradune::python {

// Raises TypeError "'{qualname of object's type}' object is not an instance
// of '{expected}'", or "'None' is not an instance of '{expected}'" when
// `object` is None. `expected` is a str. Returns false.
bool raise_type_mismatch(PyObject* object, PyObject* expected);

// The same with the expected type's name given as UTF-8 text.
bool raise_type_mismatch(PyObject* object, const char* expected);

}  // namespace maradune::python

#endif  // MARADUNE_PYTHON_TYPE_MISMATCH_H_
