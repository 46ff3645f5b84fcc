#include "maradune/base/sha2.h"

#include <openssl/err.h>
#include <openssl/evp.h>

namespace maradune::base {
namespace {

// OpenSSL is the one implementation: the anonymizer links it for its
// ciphers anyway, and a second, hand-written digest would be one more
// thing to get wrong.
std::optional<std::string> digest(std::string_view bytes, const EVP_MD* md) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int out_len = 0;
  if (md == nullptr || EVP_Digest(bytes.data(), bytes.size(), out, &out_len, md, nullptr) != 1) {
    ERR_clear_error();
    return std::nullopt;
  }
  return std::string(reinterpret_cast<const char*>(out), out_len);
}

}  // namespace

std::optional<std::string> sha256(std::string_view bytes) { return digest(bytes, EVP_sha256()); }

std::optional<std::string> sha512(std::string_view bytes) { return digest(bytes, EVP_sha512()); }

}  // namespace maradune::base
