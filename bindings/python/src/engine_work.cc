#include "engine_work.h"

#include <atomic>

#include "py_ref.h"

namespace maradune::python {
namespace {

// Texts at least this long are worked on with the interpreter lock
// released. Releasing and re-taking it costs about a microsecond alone, but
// up to the interpreter's switch interval (5 ms) when other threads are
// busy, which is what a thread holding the lock makes the others wait
// anyway. At this size the engine works for a few milliseconds, so neither
// side waits much longer than one switch interval.
constexpr std::size_t kUnlockedTextBytes = 64 << 10;

// The ident of the interpreter's main thread, the only thread that runs
// signal handlers, once it can be told; 0 until then.
std::atomic<unsigned long> main_thread{0};

// Whether the calling thread may have signal handlers to run. Threads are
// told apart through the threading module, but only once the program has
// loaded it (a call must not import it); until then every thread counts.
bool may_run_signal_handlers() {
  unsigned long ident = main_thread.load(std::memory_order_relaxed);
  if (ident == 0) {
    // Interned once and kept, like the result dicts' keys.
    static PyObject* const name = PyUnicode_InternFromString("threading");
    PyRef threading(name != nullptr ? PyImport_GetModule(name) : nullptr);
    PyRef thread(threading ? PyObject_CallMethod(threading.get(), "main_thread", nullptr)
                           : nullptr);
    PyRef value(thread ? PyObject_GetAttrString(thread.get(), "ident") : nullptr);
    if (value && PyLong_Check(value.get())) ident = PyLong_AsUnsignedLong(value.get());
    PyErr_Clear();
    if (ident == static_cast<unsigned long>(-1) || ident == 0) return true;
    main_thread.store(ident, std::memory_order_relaxed);
  }
  return ident == PyThread_get_thread_ident();
}

}  // namespace

EngineWork::EngineWork(std::size_t text_bytes)
    : checks_signals_(may_run_signal_handlers()),
      unlocked_(text_bytes >= kUnlockedTextBytes),
      // A handler that raises ends the work; its exception stays set for
      // the caller, who holds the lock again by then.
      check_(checks_signals_ ? std::function<bool()>([this] {
        return unlocked_.with_lock([] { return PyErr_CheckSignals() != 0; });
      })
                             : std::function<bool()>()) {
  if (text_bytes >= kUnlockedTextBytes) scope_.emplace(check_);
}

}  // namespace maradune::python
