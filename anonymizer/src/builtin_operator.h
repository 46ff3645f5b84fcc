#ifndef MARADUNE_ANONYMIZER_BUILTIN_OPERATOR_H_
#define MARADUNE_ANONYMIZER_BUILTIN_OPERATOR_H_

#include <memory>
#include <string_view>
#include <vector>

#include "anonymize_operator.h"

namespace maradune::anonymizer {

using ApplyFunction = Result<std::string> (*)(std::string_view text, const ParamMap& params);
using CheckFunction = Result<void> (*)(const ParamMap& params);

// A stateless operator made of a name, a kind and its two functions.
class BuiltinOperator final : public AnonymizeOperator {
 public:
  BuiltinOperator(std::string_view name, OperatorKind kind, ApplyFunction apply,
                  CheckFunction check)
      : name_(name), kind_(kind), apply_(apply), check_(check) {}

  std::string_view name() const override { return name_; }
  OperatorKind kind() const override { return kind_; }
  Result<std::string> apply(std::string_view text, const ParamMap& params) const override {
    return apply_(text, params);
  }
  Result<void> check_params(const ParamMap& params) const override { return check_(params); }

 private:
  std::string_view name_;  // static text
  OperatorKind kind_;
  ApplyFunction apply_;
  CheckFunction check_;
};

// The eight built-in operators in registration order: "replace", "redact",
// "mask", "hash", "keep", "encrypt", "decrypt", "surrogate".
std::vector<std::unique_ptr<AnonymizeOperator>> builtin_operators();

}  // namespace maradune::anonymizer

#endif  // MARADUNE_ANONYMIZER_BUILTIN_OPERATOR_H_
