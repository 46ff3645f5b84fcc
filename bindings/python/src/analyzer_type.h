#ifndef MARADUNE_PYTHON_ANALYZER_TYPE_H_
#define MARADUNE_PYTHON_ANALYZER_TYPE_H_

#include "python_api.h"

namespace maradune::python {

// The class Analyzer ("builtins.Analyzer"): an instance owns one default
// engine, built by Analyzer(), and serves analyze() and
// supported_entities() from it. Not subclassable, no __dict__, no weak
// references, not tracked by the garbage collector.
//
// Returns a borrowed reference to the type object, created on the first
// call and kept for the process; null with RuntimeError "An error occurred
// while initializing class Analyzer" (caused by the interpreter's error)
// when it cannot be created, in which case a later call tries again.
// Requires the interpreter lock.
PyObject* init_analyzer_type();

}  // namespace maradune::python

#endif  // MARADUNE_PYTHON_ANALYZER_TYPE_H_
