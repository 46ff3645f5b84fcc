#ifndef MARADUNE_ANONYMIZER_OPERATOR_REGISTRY_H_
#define MARADUNE_ANONYMIZER_OPERATOR_REGISTRY_H_

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "anonymize_operator.h"

namespace maradune::anonymizer {

// Owns operators, filed by name in one map per kind.
class OperatorRegistry {
 public:
  using OperatorMap = std::unordered_map<std::string, std::unique_ptr<AnonymizeOperator>>;

  // Files `op` under its name() in the map of its kind(). An operator
  // already filed there under that name is destroyed and replaced; the
  // other kind's map is untouched. A null `op` is ignored.
  void register_operator(std::unique_ptr<AnonymizeOperator> op);

  // The operator of that kind and exact name, or null.
  const AnonymizeOperator* find_anonymize_operator(std::string_view name) const;
  const AnonymizeOperator* find_restore_operator(std::string_view name) const;

  const OperatorMap& anonymize_operators() const { return anonymize_operators_; }
  const OperatorMap& restore_operators() const { return restore_operators_; }

 private:
  OperatorMap anonymize_operators_;
  OperatorMap restore_operators_;
};

}  // namespace maradune::anonymizer

#endif  // MARADUNE_ANONYMIZER_OPERATOR_REGISTRY_H_
