#ifndef MARADUNE_ANALYZER_ENGINE_SHORTCUTS_H_
#define MARADUNE_ANALYZER_ENGINE_SHORTCUTS_H_

#include "maradune/analyzer/analyzer_engine.h"

namespace maradune::analyzer {

// The engine takes shortcuts that must never change a result: entity lists
// learnt once per registry, and a prefilter pass that leaves out the
// built-in patterns that cannot match. Tests turn them off to get the plain
// path that every shortcut must agree with.
class EngineShortcuts {
 public:
  // With `enabled` false, every call of `engine` walks the registry anew
  // and runs every selected recognizer through its own analyze().
  static void set_enabled(AnalyzerEngine& engine, bool enabled) { engine.shortcuts_ = enabled; }
};

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_ENGINE_SHORTCUTS_H_
