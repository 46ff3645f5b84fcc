#ifndef MARADUNE_ANONYMIZER_HASH_OPERATOR_H_
#define MARADUNE_ANONYMIZER_HASH_OPERATOR_H_

#include <string>
#include <string_view>

#include "maradune/anonymizer/param_map.h"
#include "maradune/anonymizer/result.h"

namespace maradune::anonymizer {

// Fails with "hash_type must be one of: sha256, sha512" for a `hash_type`
// string other than exactly those two; any other variant passes.
Result<void> check_hash_params(const ParamMap& params);

// "hash": the lowercase hexadecimal SHA-512 digest of `text` (128 digits)
// when `hash_type` is exactly "sha512", else its SHA-256 digest (64
// digits). Fails only if the crypto library cannot digest.
Result<std::string> apply_hash(std::string_view text, const ParamMap& params);

}  // namespace maradune::anonymizer

#endif  // MARADUNE_ANONYMIZER_HASH_OPERATOR_H_
