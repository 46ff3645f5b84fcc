/*
 * Builds the built-in operators from one constant table: each row pairs a registered name and kind
 * with a plain apply function and a check function. builtin_operators() wraps every row in its own
 * BuiltinOperator, in table order, so that the engine can register them.
 */
#include "builtin_operator.h"

#include "basic_operators.h"
#include "crypto_operators.h"
#include "hash_operator.h"
#include "mask_operator.h"
#include "surrogate_operator.h"

namespace maradune::anonymizer {
namespace {

struct OperatorEntry {
  std::string_view name;
  OperatorKind kind;
  ApplyFunction apply;
  CheckFunction check;
};

// Row order is the registration order.
constexpr OperatorEntry kBuiltinOperators[] = {
    {"replace", OperatorKind::kAnonymize, apply_replace, check_no_params},
    {"redact", OperatorKind::kAnonymize, apply_redact, check_no_params},
    {"mask", OperatorKind::kAnonymize, apply_mask, check_mask_params},
    {"hash", OperatorKind::kAnonymize, apply_hash, check_hash_params},
    {"keep", OperatorKind::kAnonymize, apply_keep, check_no_params},
    {"encrypt", OperatorKind::kAnonymize, apply_encrypt, check_key_param},
    {"decrypt", OperatorKind::kRestore, apply_decrypt, check_key_param},
    {"surrogate", OperatorKind::kAnonymize, apply_surrogate, check_no_params},
};

}  // namespace

std::vector<std::unique_ptr<AnonymizeOperator>> builtin_operators() {
  std::vector<std::unique_ptr<AnonymizeOperator>> ops;
  for (const OperatorEntry& e : kBuiltinOperators) {
    // The names are string literals, so the string_view that each BuiltinOperator keeps stays
    // valid for the whole run.
    ops.push_back(std::make_unique<BuiltinOperator>(e.name, e.kind, e.apply, e.check));
  }
  return ops;
}

}  // namespace maradune::anonymizer
