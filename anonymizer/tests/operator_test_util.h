#ifndef MARADUNE_ANONYMIZER_TESTS_OPERATOR_TEST_UTIL_H_
#define MARADUNE_ANONYMIZER_TESTS_OPERATOR_TEST_UTIL_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "builtin_operator.h"
#include "operator_registry.h"

namespace maradune::anonymizer {

// A built-in operator by name, of either kind, filed as the engine files
// them; null, with a test failure recorded, when there is none.
inline const AnonymizeOperator* builtin(std::string_view name) {
  static const OperatorRegistry* const registry = [] {
    auto* filed = new OperatorRegistry();
    for (auto& op : builtin_operators()) filed->register_operator(std::move(op));
    return filed;
  }();
  const AnonymizeOperator* op = registry->find_anonymize_operator(name);
  if (op == nullptr) op = registry->find_restore_operator(name);
  if (op == nullptr) ADD_FAILURE() << "no built-in operator \"" << name << "\"";
  return op;
}

// apply()'s text, or "error: " + its message.
inline std::string apply_text(std::string_view name, std::string_view text, const ParamMap& params) {
  const AnonymizeOperator* op = builtin(name);
  if (op == nullptr) return "error: no such operator";
  Result<std::string> r = op->apply(text, params);
  return r.ok() ? r.value() : "error: " + r.error().message();
}

// "ok", or check_params()'s message.
inline std::string check_text(std::string_view name, const ParamMap& params) {
  const AnonymizeOperator* op = builtin(name);
  if (op == nullptr) return "no such operator";
  Result<void> r = op->check_params(params);
  return r.ok() ? "ok" : r.error().message();
}

}  // namespace maradune::anonymizer

#endif  // MARADUNE_ANONYMIZER_TESTS_OPERATOR_TEST_UTIL_H_
