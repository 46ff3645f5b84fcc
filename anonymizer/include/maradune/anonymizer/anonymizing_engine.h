#ifndef MARADUNE_ANONYMIZER_ANONYMIZING_ENGINE_H_
#define MARADUNE_ANONYMIZER_ANONYMIZING_ENGINE_H_

#include <string_view>
#include <vector>

#include "maradune/anonymizer/anonymize_error.h"
#include "maradune/anonymizer/anonymize_outcome.h"
#include "maradune/anonymizer/detected_span.h"
#include "maradune/anonymizer/operator_registry.h"
#include "maradune/anonymizer/operator_setting.h"
#include "maradune/anonymizer/result.h"

namespace maradune::anonymizer {

// Rewrites a text span by span through the built-in operators. Read-only
// once built: anonymize() may run on several threads at once.
class AnonymizingEngine {
 public:
  // Registers "replace", "redact", "mask", "hash", "keep", "encrypt",
  // "decrypt" and "surrogate", in that order; "decrypt" is the one restore
  // operator.
  AnonymizingEngine();

  // Replaces the strongest non-overlapping `spans` of `text` (UTF-8): higher
  // score first, then the longer span, then the earlier start, then input
  // order. Each kept span is replaced by the operator of its entity type's
  // setting, else of "DEFAULT", else by "replace" with no parameters; the
  // operator also receives the span's entity type as `entity_type`. Only
  // anonymize operators are looked up. Fails with the first error: a span
  // outside the text or off a character boundary (checked for every span
  // before anything else), an unknown operator, a refused parameter or a
  // failed replacement; no partial text is returned. With no span kept no
  // operator is looked up and the text comes back unchanged. Throws
  // std::bad_alloc when memory runs out; never reports that as an error.
  Result<AnonymizeOutcome> anonymize(std::string_view text, std::vector<DetectedSpan> spans,
                                     const OperatorSettingMap& settings) const;

  const OperatorRegistry& registry() const { return registry_; }

 private:
  OperatorRegistry registry_;
};

// "unknown anonymize operator `NAME`".
AnonymizeError unknown_operator_error(std::string_view name);

}  // namespace maradune::anonymizer

#endif  // MARADUNE_ANONYMIZER_ANONYMIZING_ENGINE_H_
