#ifndef MARADUNE_ANALYZER_COUNTRY_RECOGNIZERS_H_
#define MARADUNE_ANALYZER_COUNTRY_RECOGNIZERS_H_

#include <memory>
#include <vector>

#include "maradune/analyzer/recognizer.h"

namespace maradune::analyzer {

struct RecognizerRow;

// The table the country recognizers are built from, in registry order.
const std::vector<RecognizerRow>& country_recognizer_rows();

// The 45 country recognizers, in registry order, built anew. Throws
// InternalFault if a pattern does not compile.
std::vector<std::unique_ptr<Recognizer>> country_recognizers();

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_COUNTRY_RECOGNIZERS_H_
