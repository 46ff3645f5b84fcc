#ifndef MARADUNE_ANALYZER_RECOGNIZER_H_
#define MARADUNE_ANALYZER_RECOGNIZER_H_

#include <string>
#include <string_view>
#include <vector>

#include "maradune/analyzer/detection.h"
#include "maradune/analyzer/nlp_engine.h"

namespace maradune::analyzer {

// The interface behind every recognizer. All operations leave the
// recognizer unchanged and may run on several threads at once.
class Recognizer {
 public:
  virtual ~Recognizer() = default;

  // The recognizer's name, such as "UsSsnRecognizer".
  virtual const std::string& name() const = 0;

  // The entity types it can report, in its own order.
  virtual std::vector<std::string> supported_entities() const = 0;

  // Its language ("en" for every built-in recognizer).
  virtual const std::string& language() const = 0;

  // True lets the recognizer run whatever language a call asks for.
  virtual bool applies_to_all_languages() const = 0;

  // Finds the requested types in `text` (UTF-8). Reports only types in
  // `entities`; every detection's span lies on character boundaries of
  // `text`. `nlp` is the output of the stage that processed `text`, or null.
  virtual std::vector<Detection> analyze(std::string_view text,
                                         const std::vector<std::string>& entities,
                                         const NlpOutput* nlp) const = 0;
};

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_RECOGNIZER_H_
