#include "digest.h"

#include <openssl/err.h>
#include <openssl/evp.h>

namespace maradune::anonymizer {
namespace {

Result<std::string> digest(std::string_view bytes, const EVP_MD* md) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int out_len = 0;
  if (md == nullptr || EVP_Digest(bytes.data(), bytes.size(), out, &out_len, md, nullptr) != 1) {
    ERR_clear_error();
    return AnonymizeError("digest computation failed");
  }
  return std::string(reinterpret_cast<const char*>(out), out_len);
}

}  // namespace

Result<std::string> sha256(std::string_view bytes) { return digest(bytes, EVP_sha256()); }

Result<std::string> sha512(std::string_view bytes) { return digest(bytes, EVP_sha512()); }

std::string lower_hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0x0F]);
  }
  return out;
}

}  // namespace maradune::anonymizer
