#include "analyzer_type.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>
#include <utility>

#include "analysis_calls.h"
#include "call_shape.h"
#include "errors.h"
#include "method_table.h"
#include "py_ref.h"

namespace maradune::python {
namespace {

using analyzer::AnalyzerEngine;

// The instance layout. `engine` and `borrow_flag` are constructed in place
// by analyzer_new() and destroyed by analyzer_dealloc().
struct AnalyzerObject {
  PyObject_HEAD
  AnalyzerEngine engine;
  // Method calls in progress on this instance; nothing ever changes the
  // engine, so the count never blocks a call.
  std::atomic<std::int64_t> borrow_flag;
};

AnalyzerObject* as_analyzer(PyObject* self) { return reinterpret_cast<AnalyzerObject*>(self); }

// Counts one method call for its whole length and keeps the instance alive
// meanwhile (argument conversion can run arbitrary Python code).
class SharedBorrow {
 public:
  explicit SharedBorrow(PyObject* self) : self_(PyRef::borrow(self)) {
    std::atomic<std::int64_t>& flag = as_analyzer(self)->borrow_flag;
    std::int64_t current = flag.load(std::memory_order_relaxed);
    while (!flag.compare_exchange_weak(current, current + 1, std::memory_order_acq_rel,
                                       std::memory_order_relaxed)) {
    }
  }
  ~SharedBorrow() { as_analyzer(self_.get())->borrow_flag.fetch_sub(1, std::memory_order_release); }
  SharedBorrow(const SharedBorrow&) = delete;
  SharedBorrow& operator=(const SharedBorrow&) = delete;

  const AnalyzerEngine& engine() const { return as_analyzer(self_.get())->engine; }

 private:
  PyRef self_;
};

const Signature kNewSignature{"Analyzer.__new__()", {}, 0};

PyObject* analyzer_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
  return guarded<PyObject*>(nullptr, [&]() -> PyObject* {
    BoundArguments bound(kNewSignature);
    if (!bind_arguments(args, kwargs, &bound)) return nullptr;
    // The engine is built before the object: a failed allocation only
    // destroys it again.
    AnalyzerEngine engine;
    auto base_new = reinterpret_cast<newfunc>(PyType_GetSlot(&PyBaseObject_Type, Py_tp_new));
    if (base_new == nullptr) {
      // Fixed text, callers depend on it.
      PyErr_SetString(PyExc_TypeError, "base type without tp_new");
      return nullptr;
    }
    PyRef empty(PyTuple_New(0));
    if (!empty) return raise_null_object();
    PyObject* self = base_new(type, empty.get(), nullptr);
    if (self == nullptr) return fail_with_pending_error();
    AnalyzerObject* object = as_analyzer(self);
    new (&object->engine) AnalyzerEngine(std::move(engine));
    new (&object->borrow_flag) std::atomic<std::int64_t>(0);
    return self;
  });
}

void analyzer_dealloc(PyObject* self) {
  AnalyzerObject* object = as_analyzer(self);
  std::destroy_at(&object->engine);
  std::destroy_at(&object->borrow_flag);
  PyTypeObject* type = Py_TYPE(self);
  auto free_slot = reinterpret_cast<freefunc>(PyType_GetSlot(type, Py_tp_free));
  if (free_slot != nullptr) {
    free_slot(self);
  } else {
    // Cannot happen for a type based on object; leak rather than crash.
    raise_panic("PyBaseObject_Type should have tp_free");
    PyErr_WriteUnraisable(nullptr);
  }
  // Instances of a heap type hold a reference to it.
  Py_DECREF(type);
}

PyObject* analyzer_analyze(PyObject* self, PyObject* args, PyObject* kwargs) {
  return guarded<PyObject*>(nullptr, [&]() -> PyObject* {
    BoundArguments bound(kAnalyzerAnalyzeSignature);
    if (!bind_arguments(args, kwargs, &bound)) return nullptr;
    SharedBorrow borrow(self);
    AnalyzeArguments arguments;
    if (!convert_analyze_arguments(bound, &arguments)) return nullptr;
    return analyze_to_list(borrow.engine(), std::move(arguments));
  });
}

PyObject* analyzer_supported_entities(PyObject* self, PyObject* args, PyObject* kwargs) {
  return guarded<PyObject*>(nullptr, [&]() -> PyObject* {
    BoundArguments bound(kAnalyzerSupportedEntitiesSignature);
    if (!bind_arguments(args, kwargs, &bound)) return nullptr;
    SharedBorrow borrow(self);
    std::string_view language;
    if (!convert_language_argument(bound, &language)) return nullptr;
    return supported_entities_to_list(borrow.engine(), language);
  });
}

// The docstrings (signature line, "--", text) are fixed text, callers
// depend on them.
PyMethodDef analyzer_methods[] = {
    {"analyze", keyword_entry(analyzer_analyze), METH_VARARGS | METH_KEYWORDS,
     "analyze($self, text, language=\"en\", entities=None, score_threshold=None, "
     "allow_list=None, context=None)\n"
     "--\n"
     "\n"
     "Detect PII. Same return shape as the module-level `analyze`."},
    {"supported_entities", keyword_entry(analyzer_supported_entities),
     METH_VARARGS | METH_KEYWORDS,
     "supported_entities($self, language=\"en\")\n"
     "--\n"
     "\n"
     "Entity types this analyzer can detect for `language`."},
    {nullptr, nullptr, 0, nullptr},
};

// Fixed text, callers depend on it, word for word: it stays although the
// module functions now share one engine and no gazetteer or FIRST_NAME
// exists.
constexpr char kAnalyzerDoc[] =
    "Analyzer()\n"
    "--\n"
    "\n"
    "A persistent analyzer. Builds the engine — and loads any compiled-in\n"
    "gazetteers (names/cities/orgs, feature `gazetteers`) — **once**, then reuses\n"
    "it across calls. The module-level [`analyze`] function rebuilds the engine\n"
    "every call, which reloads the multi-million-entry gazetteer sets each time;\n"
    "use this class for repeated analysis and for serving.\n"
    "\n"
    "```python\n"
    "from maradune_rs import Analyzer\n"
    "az = Analyzer()\n"
    "az.analyze(\"Tova Quillane lives in Turin\", entities=[\"FIRST_NAME\", \"LOCATION\"])\n"
    "```";

PyType_Slot analyzer_slots[] = {
    {Py_tp_doc, const_cast<char*>(kAnalyzerDoc)},
    {Py_tp_new, reinterpret_cast<void*>(analyzer_new)},
    {Py_tp_methods, analyzer_methods},
    {Py_tp_base, &PyBaseObject_Type},
    {Py_tp_dealloc, reinterpret_cast<void*>(analyzer_dealloc)},
    {0, nullptr},
};

// The name is a literal, so it outlives the type on every interpreter.
PyType_Spec analyzer_spec = {
    "builtins.Analyzer",
    static_cast<int>(sizeof(AnalyzerObject)),
    0,
    Py_TPFLAGS_DEFAULT,
    analyzer_slots,
};

// Set once under the interpreter lock; lives until the process ends.
PyObject* analyzer_type = nullptr;

void raise_init_failure() {
  PyObject* type = nullptr;
  PyObject* cause = nullptr;
  PyObject* traceback = nullptr;
  fail_with_pending_error();
  PyErr_Fetch(&type, &cause, &traceback);
  PyErr_NormalizeException(&type, &cause, &traceback);
  if (cause != nullptr && traceback != nullptr) PyException_SetTraceback(cause, traceback);
  Py_XDECREF(type);
  Py_XDECREF(traceback);
  // Fixed text, callers depend on it.
  PyRef error(PyObject_CallFunction(PyExc_RuntimeError, "s",
                                    "An error occurred while initializing class Analyzer"));
  if (!error) {
    Py_XDECREF(cause);
    return;
  }
  PyException_SetCause(error.get(), cause);  // steals `cause`
  PyErr_SetObject(PyExc_RuntimeError, error.get());
}

}  // namespace

PyObject* init_analyzer_type() {
  if (analyzer_type != nullptr) return analyzer_type;
  PyObject* type = PyType_FromSpec(&analyzer_spec);
  if (type == nullptr) {
    raise_init_failure();
    return nullptr;
  }
  analyzer_type = type;
  return analyzer_type;
}

}  // namespace maradune::python
