#ifndef MARADUNE_ANALYZER_GENERAL_RECOGNIZERS_H_
#define MARADUNE_ANALYZER_GENERAL_RECOGNIZERS_H_

#include <memory>
#include <vector>

#include "maradune/analyzer/recognizer.h"

namespace maradune::analyzer {

struct RecognizerRow;

// The table the general recognizers are built from, in registry order.
const std::vector<RecognizerRow>& general_recognizer_rows();

// The eleven general pattern recognizers, in registry order, built anew.
// Throws InternalFault if a pattern does not compile.
std::vector<std::unique_ptr<Recognizer>> general_recognizers();

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_GENERAL_RECOGNIZERS_H_
