#ifndef MARADUNE_PYTHON_STR_UTF8_H_
#define MARADUNE_PYTHON_STR_UTF8_H_

#include <string_view>

#include "py_ref.h"
#include "python_api.h"

namespace maradune::python {

// Reads the characters of `str` (a str or str subclass instance; methods a
// subclass overrides play no part) as strict UTF-8 into `*out`, leaving the
// str as it was: its size never grows by a cached UTF-8 form. An ASCII str
// is read in place; any other is encoded into a new object that `*copy`
// then holds. `*out` stays valid, also with the interpreter lock released,
// as long as both the str and `*copy` live. Returns false with the
// interpreter's exception set when the str holds a lone surrogate
// (UnicodeEncodeError) or memory runs out. Requires the interpreter lock.
bool read_str_utf8(PyObject* str, PyRef* copy, std::string_view* out);

}  // namespace maradune::python

#endif  // MARADUNE_PYTHON_STR_UTF8_H_
