/*
 * Implements "hash", which hex-encodes a SHA-2 digest of the span's bytes.
 */
#include "hash_operator.h"

#include "digest.h"
#include "maradune/base/hex.h"

namespace maradune::anonymizer {

Result<void> check_hash_params(const ParamMap& params) {
  const auto hash_type = param_str(params, "hash_type");
  if (!hash_type.has_value() || *hash_type == "sha256" || *hash_type == "sha512") return {};
  return AnonymizeError("hash_type must be one of: sha256, sha512");
}

Result<std::string> apply_hash(std::string_view text, const ParamMap& params) {
  // The optional compares unequal to "sha512" when hash_type is absent, so that case takes
  // SHA-256.
  const bool use_sha512 = param_str(params, "hash_type") == "sha512";
  return base::lower_hex(use_sha512 ? sha512(text) : sha256(text));
}

}  // namespace maradune::anonymizer
