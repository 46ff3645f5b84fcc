#ifndef MARADUNE_PYTHON_SHARED_ENGINE_H_
#define MARADUNE_PYTHON_SHARED_ENGINE_H_

#include "maradune/analyzer/analyzer_engine.h"

namespace maradune::python {

// The default engine that the module functions share. Built by the first
// call that needs it (never at import), with the interpreter lock released
// meanwhile, and kept for the life of the process; the engine holds no text
// and is only read, so sharing it cannot be observed. Throws
// analyzer::InternalFault when it cannot be built; the next call tries
// again (and fails the same way). Requires the interpreter lock.
const analyzer::AnalyzerEngine& shared_engine();

}  // namespace maradune::python

#endif  // MARADUNE_PYTHON_SHARED_ENGINE_H_
