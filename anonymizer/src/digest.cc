#include "digest.h"

#include <optional>
#include <utility>

#include "maradune/base/sha2.h"

namespace maradune::anonymizer {
namespace {

Result<std::string> digest_or_error(std::optional<std::string> digest) {
  if (!digest) return AnonymizeError("digest computation failed");
  return std::move(*digest);
}

}  // namespace

Result<std::string> sha256(std::string_view bytes) { return digest_or_error(base::sha256(bytes)); }

Result<std::string> sha512(std::string_view bytes) { return digest_or_error(base::sha512(bytes)); }

}  // namespace maradune::anonymizer
