#ifndef MARADUNE_ANONYMIZER_DIGEST_H_
#define MARADUNE_ANONYMIZER_DIGEST_H_

#include <string>
#include <string_view>

#include "maradune/anonymizer/result.h"

namespace maradune::anonymizer {

// The SHA-256 (32 bytes) or SHA-512 (64 bytes) digest of `bytes`, as raw
// bytes. Fails with "digest computation failed" only when the crypto
// library cannot compute it.
Result<std::string> sha256(std::string_view bytes);
Result<std::string> sha512(std::string_view bytes);

}  // namespace maradune::anonymizer

#endif  // MARADUNE_ANONYMIZER_DIGEST_H_
