#ifndef MARADUNE_ANALYZER_INTERRUPTION_H_
#define MARADUNE_ANALYZER_INTERRUPTION_H_

// The analyzer polls its caller's check (AnalyzeOptions::interrupt_requested)
// through the mechanism it shares with the anonymizer.
#include "maradune/base/interruption.h"

namespace maradune::analyzer {

using base::interruption_point;
using base::InterruptionScope;

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_INTERRUPTION_H_
