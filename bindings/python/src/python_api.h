#ifndef MARADUNE_PYTHON_PYTHON_API_H_
#define MARADUNE_PYTHON_PYTHON_API_H_

// The module is built for the stable ABI of CPython 3.10 and newer; every
// source includes Python through this header so that the limit applies to
// all of them.
#ifndef Py_LIMITED_API
#error "Py_LIMITED_API must be defined by the build"
#endif
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#endif  // MARADUNE_PYTHON_PYTHON_API_H_
