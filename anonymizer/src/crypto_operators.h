#ifndef MARADUNE_ANONYMIZER_CRYPTO_OPERATORS_H_
#define MARADUNE_ANONYMIZER_CRYPTO_OPERATORS_H_

#include <string>
#include <string_view>

#include "maradune/anonymizer/param_map.h"
#include "maradune/anonymizer/result.h"
#include "secure_random.h"

namespace maradune::anonymizer {

// The check of "encrypt" and "decrypt": fails with "`key` is required"
// unless `key` is a string, then with "`key` must be 16, 24 or 32 bytes
// long" unless its UTF-8 byte length is one of those.
Result<void> check_key_param(const ParamMap& params);

// "encrypt": Base64 of a fresh 16-byte vector drawn from `random` followed
// by the AES-CBC/PKCS#7 ciphertext of `text` under the `key` bytes (16, 24
// or 32 select AES-128/192/256). Fails with "`key` is required" or
// "invalid AES key length: N bytes (expected 16, 24 or 32)". Throws
// std::runtime_error "random number generator failed" when `random` fails
// (never encrypting with an unset vector).
Result<std::string> apply_encrypt_with(std::string_view text, const ParamMap& params,
                                       RandomSource random);

// apply_encrypt_with the crypto library's generator.
Result<std::string> apply_encrypt(std::string_view text, const ParamMap& params);

// "decrypt": the text that "encrypt" made `text` from under `key`, read
// after trimming White_Space at both ends. Fails, first failure first, with
// "`key` is required", "invalid base64: ..." (the decoder's text),
// "ciphertext too short" (16 decoded bytes or fewer), the key-length
// message, "AES decrypt/unpad failed: Unpad Error", or the UTF-8 error
// text ("invalid utf-8 sequence of N bytes from index I" or
// "incomplete utf-8 byte sequence from index I").
Result<std::string> apply_decrypt(std::string_view text, const ParamMap& params);

}  // namespace maradune::anonymizer

#endif  // MARADUNE_ANONYMIZER_CRYPTO_OPERATORS_H_
