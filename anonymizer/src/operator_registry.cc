/*
 * Files operators by name in two maps, restore operators in one and all others in the other, and
 * looks a name up in one map only.
 */
#include "operator_registry.h"

#include <utility>

namespace maradune::anonymizer {
namespace {

const AnonymizeOperator* find_in(const OperatorRegistry::OperatorMap& map, std::string_view name) {
  auto it = map.find(std::string(name));
  return it == map.end() ? nullptr : it->second.get();
}

}  // namespace

void OperatorRegistry::register_operator(std::unique_ptr<AnonymizeOperator> op) {
  if (op == nullptr) return;
  OperatorMap& map =
      op->kind() == OperatorKind::kRestore ? restore_operators_ : anonymize_operators_;
  // The name is copied out before `op` is moved into the map, since `op` is null afterwards.
  std::string name(op->name());
  map.insert_or_assign(std::move(name), std::move(op));
}

const AnonymizeOperator* OperatorRegistry::find_anonymize_operator(std::string_view name) const {
  return find_in(anonymize_operators_, name);
}

const AnonymizeOperator* OperatorRegistry::find_restore_operator(std::string_view name) const {
  return find_in(restore_operators_, name);
}

}  // namespace maradune::anonymizer
