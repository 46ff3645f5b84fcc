// The module maradune_rs: its definition, the single exported symbol, and
// the execution step that fills each new module object.

#include "analysis_calls.h"
#include "analyzer_type.h"
#include "anonymize_call.h"
#include "errors.h"
#include "method_table.h"
#include "py_ref.h"
#include "type_mismatch.h"

namespace maradune::python {
namespace {

constexpr char kVersion[] = MARADUNE_VERSION;  // from the file VERSION

// Module functions take no self; METH_STATIC makes the interpreter pass
// null for it.
constexpr int kFunctionFlags = METH_VARARGS | METH_KEYWORDS | METH_STATIC;

// The docstrings (signature line, "--", text) are fixed text, callers
// depend on them.
PyMethodDef module_functions[] = {
    {"analyze", keyword_entry(analyze_function), kFunctionFlags,
     "analyze(text, language=\"en\", entities=None, score_threshold=None, allow_list=None, "
     "context=None)\n"
     "--\n"
     "\n"
     "Detect PII entities. Returns a list of dicts with\n"
     "`entity_type`, `start`, `end`, `score`."},
    {"anonymize", keyword_entry(anonymize_function), kFunctionFlags,
     "anonymize(text, language=\"en\", operator=\"replace\", new_value=None, masking_char=\"*\", "
     "entities=None, score_threshold=None)\n"
     "--\n"
     "\n"
     "Detect PII and return anonymized text.\n"
     "\n"
     "`operator` is one of `replace | redact | mask | hash | keep`. `new_value`\n"
     "customizes `replace`; `masking_char` customizes `mask`."},
    {"supported_entities", keyword_entry(supported_entities_function), kFunctionFlags,
     "supported_entities(language=\"en\")\n"
     "--\n"
     "\n"
     "List the entity types the analyzer can detect for `language`."},
};

// Appends `name` to the module's __all__ (creating the list when absent),
// then sets the attribute. `value` is borrowed.
bool add_to_module(PyObject* module, PyObject* name, PyObject* value) {
  PyRef all(PyObject_GetAttrString(module, "__all__"));
  if (!all) {
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) return false;
    PyErr_Clear();
    all.reset(PyList_New(0));
    if (!all) return false;
    if (PyObject_SetAttrString(module, "__all__", all.get()) != 0) return false;
  } else if (!PyList_Check(all.get())) {
    return raise_type_mismatch(all.get(), "list");
  }
  if (PyList_Append(all.get(), name) != 0) {
    PyErr_Clear();
    raise_panic("could not append __name__ to __all__");  // fixed text, callers depend on it
    return false;
  }
  return PyObject_SetAttr(module, name, value) == 0;
}

bool add_version(PyObject* module) {
  PyRef name(PyUnicode_FromString("__version__"));
  PyRef value(name ? PyUnicode_FromString(kVersion) : nullptr);
  if (!value) {
    raise_null_object();
    return false;
  }
  return add_to_module(module, name.get(), value.get());
}

bool add_function(PyObject* module, PyMethodDef* record) {
  PyRef module_name(PyModule_GetNameObject(module));
  if (!module_name) return false;
  PyRef function(PyCFunction_NewEx(record, module, module_name.get()));
  if (!function) return false;
  PyRef name(PyObject_GetAttrString(function.get(), "__name__"));
  if (!name) return false;
  if (!PyUnicode_Check(name.get())) return raise_type_mismatch(name.get(), "str");
  return add_to_module(module, name.get(), function.get());
}

bool add_analyzer_class(PyObject* module) {
  PyObject* type = init_analyzer_type();
  if (type == nullptr) return false;
  PyRef name(PyUnicode_FromString("Analyzer"));
  if (!name) return false;
  return add_to_module(module, name.get(), type);
}

int module_exec(PyObject* module) {
  return guarded<int>(-1, [&] {
    if (module == nullptr) {
      fail_with_pending_error();
      return -1;
    }
    if (!PyModule_Check(module)) {
      raise_type_mismatch(module, "module");
      return -1;
    }
    if (!add_version(module)) return -1;
    for (PyMethodDef& record : module_functions) {
      if (!add_function(module, &record)) return -1;
    }
    return add_analyzer_class(module) ? 0 : -1;
  });
}

PyModuleDef_Slot module_slots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(module_exec)},
    {0, nullptr},
};

PyModuleDef module_definition = {
    PyModuleDef_HEAD_INIT,
    "maradune_rs",
    "",  // the module's __doc__: an empty str, fixed, callers depend on it
    0,
    nullptr,
    module_slots,
    nullptr,
    nullptr,
    nullptr,
};

}  // namespace
}  // namespace maradune::python

PyMODINIT_FUNC PyInit_maradune_rs(void) {
  return PyModuleDef_Init(&maradune::python::module_definition);
}
