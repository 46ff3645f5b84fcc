#ifndef MARADUNE_ANONYMIZER_AES_CBC_H_
#define MARADUNE_ANONYMIZER_AES_CBC_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "maradune/anonymizer/result.h"

namespace maradune::anonymizer {

inline constexpr std::size_t kAesBlockSize = 16;

// Longest piece handed to one cipher call: the crypto library takes int
// lengths, so longer inputs go through in pieces of this size.
inline constexpr std::size_t kAesMaxPiece = std::size_t{1} << 30;

// Every function below throws std::runtime_error when `iv` is not 16 bytes
// long or the crypto library fails, and std::bad_alloc when memory runs
// out; inputs are refused through the Result only.

// AES-CBC with PKCS#7 padding under `key`, whose byte length (16, 24 or 32)
// selects AES-128, AES-192 or AES-256, and the 16-byte `iv`. Answers the
// ciphertext, 16 * (plaintext.size() / 16 + 1) bytes. Fails with
// "invalid AES key length: N bytes (expected 16, 24 or 32)" for any other
// key length. `piece` (a positive multiple of 16, at most kAesMaxPiece)
// bounds each cipher call; it never changes the result.
Result<std::string> aes_cbc_encrypt(std::string_view key, std::string_view iv,
                                    std::string_view plaintext, std::size_t piece = kAesMaxPiece);

// The inverse of aes_cbc_encrypt. Fails with the key-length message, or
// with "AES decrypt/unpad failed: Unpad Error" when `ciphertext` is not
// whole blocks or its padding is not PKCS#7. No text of the crypto library
// reaches the message.
Result<std::string> aes_cbc_decrypt(std::string_view key, std::string_view iv,
                                    std::string_view ciphertext, std::size_t piece = kAesMaxPiece);

// AES-CBC over whole blocks, without padding: the chaining that the two
// functions above wrap. `blocks` must be a multiple of 16 bytes long (else
// "AES decrypt/unpad failed: Unpad Error"); the answer has its length.
// Fails with the key-length message as above.
Result<std::string> aes_cbc_encrypt_blocks(std::string_view key, std::string_view iv,
                                           std::string_view blocks,
                                           std::size_t piece = kAesMaxPiece);
Result<std::string> aes_cbc_decrypt_blocks(std::string_view key, std::string_view iv,
                                           std::string_view blocks,
                                           std::size_t piece = kAesMaxPiece);

// "invalid AES key length: N bytes (expected 16, 24 or 32)" unless `key`
// has one of those byte lengths.
Result<void> check_aes_key_length(std::string_view key);

}  // namespace maradune::anonymizer

#endif  // MARADUNE_ANONYMIZER_AES_CBC_H_
