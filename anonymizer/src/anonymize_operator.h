#ifndef MARADUNE_ANONYMIZER_ANONYMIZE_OPERATOR_H_
#define MARADUNE_ANONYMIZER_ANONYMIZE_OPERATOR_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "maradune/anonymizer/param_map.h"
#include "maradune/anonymizer/result.h"

namespace maradune::anonymizer {

enum class OperatorKind : std::uint8_t {
  kAnonymize = 0,  // turns a span's text into anonymized text
  kRestore = 1,    // turns anonymized text back into its source
};

// A named, stateless transformation of one span's text. All operations
// leave the operator and the parameters unchanged and may run on several
// threads at once.
class AnonymizeOperator {
 public:
  virtual ~AnonymizeOperator() = default;

  // The registered name, such as "mask".
  virtual std::string_view name() const = 0;

  virtual OperatorKind kind() const = 0;

  // The replacement for `text` (UTF-8) under `params`. Does not rely on
  // check_params() having succeeded: every parameter value has a defined
  // meaning.
  virtual Result<std::string> apply(std::string_view text, const ParamMap& params) const = 0;

  // Success when the engine may go on to apply() with `params`.
  virtual Result<void> check_params(const ParamMap& params) const = 0;
};

}  // namespace maradune::anonymizer

#endif  // MARADUNE_ANONYMIZER_ANONYMIZE_OPERATOR_H_
