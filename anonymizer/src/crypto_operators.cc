/*
 * Implements "encrypt" and "decrypt" on AES-CBC and Base64. Encrypt draws a random 16-byte vector,
 * encrypts the span under the key, and Base64-encodes the vector followed by the ciphertext.
 * Decrypt trims the text, decodes it, splits it back into vector and ciphertext, decrypts, and
 * requires UTF-8 plaintext.
 */
#include "crypto_operators.h"

#include <stdexcept>

#include "aes_cbc.h"
#include "base64.h"
#include "maradune/base/utf8.h"
#include "maradune/base/white_space.h"

namespace maradune::anonymizer {
namespace {

AnonymizeError key_required() { return AnonymizeError("`key` is required"); }

}  // namespace

Result<void> check_key_param(const ParamMap& params) {
  const auto key = param_str(params, "key");
  if (!key.has_value()) return key_required();
  // This counts bytes, not characters: sixteen non-ASCII characters make more than 16 bytes and
  // are refused.
  if (key->size() != 16 && key->size() != 24 && key->size() != 32) {
    return AnonymizeError("`key` must be 16, 24 or 32 bytes long");
  }
  return {};
}

Result<std::string> apply_encrypt_with(std::string_view text, const ParamMap& params,
                                       RandomSource random) {
  const auto key = param_str(params, "key");
  if (!key.has_value()) return key_required();
  std::string iv(kAesBlockSize, '\0');
  // No input makes the random source fail: that is thrown, never refused.
  if (random == nullptr || !random(reinterpret_cast<unsigned char*>(iv.data()), iv.size())) {
    throw std::runtime_error("random number generator failed");
  }
  Result<std::string> ciphertext = aes_cbc_encrypt(*key, iv, text);
  if (!ciphertext.ok()) return ciphertext.error();
  // For a 5-byte text this is 16 vector bytes plus 16 ciphertext bytes, 32 bytes in all, encoded
  // as 44 Base64 characters.
  return base64_encode(iv + ciphertext.value());
}

Result<std::string> apply_encrypt(std::string_view text, const ParamMap& params) {
  return apply_encrypt_with(text, params, secure_random_bytes);
}

Result<std::string> apply_decrypt(std::string_view text, const ParamMap& params) {
  const auto key = param_str(params, "key");
  if (!key.has_value()) return key_required();
  Result<std::string> decoded = base64_decode(base::trim_white_space(text));
  if (!decoded.ok()) return AnonymizeError("invalid base64: " + decoded.error().message());
  const std::string_view bytes = decoded.value();
  // Exactly 16 bytes would leave an empty ciphertext, which can hold no PKCS#7 padding.
  if (bytes.size() <= kAesBlockSize) return AnonymizeError("ciphertext too short");
  Result<std::string> plaintext =
      aes_cbc_decrypt(*key, bytes.substr(0, kAesBlockSize), bytes.substr(kAesBlockSize));
  if (!plaintext.ok()) return plaintext.error();
  // Span texts are UTF-8, so plaintext that is not valid UTF-8 is refused.
  if (const auto bad = base::check_utf8(plaintext.value())) return AnonymizeError(base::utf8_error_message(*bad));
  return std::move(plaintext).value();
}

}  // namespace maradune::anonymizer
