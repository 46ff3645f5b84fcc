#ifndef MARADUNE_ANONYMIZER_ANONYMIZE_OPTIONS_H_
#define MARADUNE_ANONYMIZER_ANONYMIZE_OPTIONS_H_

#include <functional>

namespace maradune::anonymizer {

// How one anonymize() call runs, besides its text, spans and settings.
struct AnonymizeOptions {
  // Whether the outcome lists its replacements. A caller that needs only
  // the text clears it, and the call then keeps no copy of any replacement
  // or entity type beyond the output text.
  bool record_replacements = true;
  // Asked on the calling thread, at most every few tens of milliseconds of
  // work and whenever that much has passed, whether to abandon the call;
  // true makes anonymize() throw base::Interrupted. Empty: never asked.
  std::function<bool()> interrupt_requested;
};

}  // namespace maradune::anonymizer

#endif  // MARADUNE_ANONYMIZER_ANONYMIZE_OPTIONS_H_
