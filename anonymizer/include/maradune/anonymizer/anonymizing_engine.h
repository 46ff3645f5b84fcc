// The anonymizer: operators that rewrite one span's text, and the engine
// that applies them to a text span by span.
//
// Errors. Every failure that a caller's input can cause (a span outside the
// text or off a character boundary, an operator name that is not
// registered, a parameter an operator refuses, a replacement that cannot be
// made, such as a text that does not decrypt) is returned as an
// AnonymizeError inside a Result<T>, whose message the caller shows as it
// stands; none of them is thrown. Nothing else is returned that way: running
// out of memory leaves as std::bad_alloc, and a failure no input can cause
// (the system's random source, cipher or digest failing) is thrown as
// std::runtime_error, so that no caller mistakes it for a refused input. A
// call that fails either way keeps nothing of its work, and the engine and
// its operators, which a call never changes, stay usable. Parameters are
// refused by operators, not by their type: only building a ParamValue that
// nests too deep throws (std::length_error), before any call. A call whose
// interruption check asks it to stop throws base::Interrupted, keeping
// nothing of its work either.

#ifndef MARADUNE_ANONYMIZER_ANONYMIZING_ENGINE_H_
#define MARADUNE_ANONYMIZER_ANONYMIZING_ENGINE_H_

#include <memory>
#include <string_view>
#include <vector>

#include "maradune/anonymizer/anonymize_error.h"
#include "maradune/anonymizer/anonymize_options.h"
#include "maradune/anonymizer/anonymize_outcome.h"
#include "maradune/anonymizer/detected_span.h"
#include "maradune/anonymizer/operator_setting.h"
#include "maradune/anonymizer/result.h"
#include "maradune/base/interruption.h"

namespace maradune::anonymizer {

class OperatorRegistry;

// Rewrites a text span by span through the built-in operators. Read-only
// once built: anonymize() may run on several threads at once.
class AnonymizingEngine {
 public:
  // Registers "replace", "redact", "mask", "hash", "keep", "encrypt",
  // "decrypt" and "surrogate", in that order; "decrypt" is the one restore
  // operator.
  AnonymizingEngine();
  ~AnonymizingEngine();
  AnonymizingEngine(const AnonymizingEngine&) = delete;
  AnonymizingEngine& operator=(const AnonymizingEngine&) = delete;

  // Replaces the strongest non-overlapping `spans` of `text` (UTF-8): higher
  // score first, then the longer span, then the earlier start, then input
  // order. Each kept span is replaced by the operator of its entity type's
  // setting, else of "DEFAULT", else by "replace" with no parameters; the
  // operator also receives the span's entity type as `entity_type`. Only
  // anonymize operators are looked up. Fails with the first error: a span
  // outside the text or off a character boundary (checked for every span
  // before anything else), an unknown operator, a refused parameter or a
  // failed replacement; no partial text is returned. With no span kept no
  // operator is looked up and the text comes back unchanged. `options` say
  // whether the outcome lists the replacements and give the interruption
  // check; by default it does, and nothing interrupts. Throws as the comment
  // at the top of this file says.
  Result<AnonymizeOutcome> anonymize(std::string_view text, std::vector<DetectedSpan> spans,
                                     const OperatorSettingMap& settings,
                                     const AnonymizeOptions& options = {}) const;

 private:
  std::unique_ptr<OperatorRegistry> registry_;
};

}  // namespace maradune::anonymizer

#endif  // MARADUNE_ANONYMIZER_ANONYMIZING_ENGINE_H_
