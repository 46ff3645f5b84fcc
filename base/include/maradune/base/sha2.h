#ifndef MARADUNE_BASE_SHA2_H_
#define MARADUNE_BASE_SHA2_H_

#include <optional>
#include <string>
#include <string_view>

namespace maradune::base {

// The SHA-256 (32 bytes) and SHA-512 (64 bytes) digests of `bytes`, as raw
// bytes. Nothing only when the crypto library cannot compute one (it ran
// out of memory); its error queue is left empty either way.
std::optional<std::string> sha256(std::string_view bytes);
std::optional<std::string> sha512(std::string_view bytes);

}  // namespace maradune::base

#endif  // MARADUNE_BASE_SHA2_H_
