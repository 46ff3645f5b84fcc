#include "shared_engine.h"

#include <atomic>

#include "interpreter_lock.h"

namespace maradune::python {
namespace {

std::atomic<const analyzer::AnalyzerEngine*> built{nullptr};

// Builds the engine once; a build that throws leaves it unbuilt, and the
// next caller tries again. Never destroyed: threads still analysing at exit
// must not see it go.
const analyzer::AnalyzerEngine* build_once() {
  static const analyzer::AnalyzerEngine* const engine = new analyzer::AnalyzerEngine();
  return engine;
}

}  // namespace

const analyzer::AnalyzerEngine& shared_engine() {
  if (const analyzer::AnalyzerEngine* engine = built.load(std::memory_order_acquire)) {
    return *engine;
  }
  // The interpreter lock is released before waiting for (or doing) the
  // build, so that a thread that builds never waits for the lock held by
  // one that waits for the build.
  InterpreterLockRelease unlocked;
  const analyzer::AnalyzerEngine* engine = build_once();
  built.store(engine, std::memory_order_release);
  return *engine;
}

}  // namespace maradune::python
