#ifndef MARADUNE_ANALYZER_DEFAULT_ENGINE_H_
#define MARADUNE_ANALYZER_DEFAULT_ENGINE_H_

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "maradune/analyzer/nlp_engine.h"
#include "maradune/analyzer/recognizer.h"

namespace maradune::analyzer {

// The default engine's registry, in registry order, every recognizer built
// anew. Throws InternalFault if a pattern does not compile.
std::vector<std::unique_ptr<Recognizer>> default_recognizers();

// The default engine's stages: the built-in tokenizer under "*".
std::map<std::string, std::unique_ptr<NlpEngine>> default_nlp_engines();

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_DEFAULT_ENGINE_H_
