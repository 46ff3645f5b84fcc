/*
 * Adapts the optional-returning base::sha256 and base::sha512 to plain strings. digest_or_throw
 * moves the digest out or throws, so callers get raw bytes with no Result to check.
 */
#include "digest.h"

#include <optional>
#include <stdexcept>
#include <utility>

#include "maradune/base/sha2.h"

namespace maradune::anonymizer {
namespace {

std::string digest_or_throw(std::optional<std::string> digest) {
  if (!digest) throw std::runtime_error("digest computation failed");
  return std::move(*digest);
}

}  // namespace

std::string sha256(std::string_view bytes) { return digest_or_throw(base::sha256(bytes)); }

std::string sha512(std::string_view bytes) { return digest_or_throw(base::sha512(bytes)); }

}  // namespace maradune::anonymizer
