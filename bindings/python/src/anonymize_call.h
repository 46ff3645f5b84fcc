#ifndef MARADUNE_PYTHON_ANONYMIZE_CALL_H_
#define MARADUNE_PYTHON_ANONYMIZE_CALL_H_

#include "python_api.h"

namespace maradune::python {

// The module function anonymize(): analyzes the text with the shared
// default engine and rebuilds it with every detected span replaced by the chosen
// operator's output. Returns the new str; an anonymizer error is raised as
// ValueError carrying its message. Interpreter keyword-call entry point.
PyObject* anonymize_function(PyObject* self, PyObject* args, PyObject* kwargs);

}  // namespace maradune::python

#endif  // MARADUNE_PYTHON_ANONYMIZE_CALL_H_
