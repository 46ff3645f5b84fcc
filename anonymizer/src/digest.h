#ifndef MARADUNE_ANONYMIZER_DIGEST_H_
#define MARADUNE_ANONYMIZER_DIGEST_H_

#include <string>
#include <string_view>

namespace maradune::anonymizer {

// The SHA-256 (32 bytes) or SHA-512 (64 bytes) digest of `bytes`, as raw
// bytes. No input makes a digest fail, so a crypto library that cannot
// compute one throws std::runtime_error("digest computation failed"),
// never an AnonymizeError a caller would read as a refused input.
std::string sha256(std::string_view bytes);
std::string sha512(std::string_view bytes);

}  // namespace maradune::anonymizer

#endif  // MARADUNE_ANONYMIZER_DIGEST_H_
