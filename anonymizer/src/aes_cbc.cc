#include "aes_cbc.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

namespace maradune::anonymizer {
namespace {

struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

const EVP_CIPHER* cipher_for_key(std::string_view key) {
  switch (key.size()) {
    case 16: return EVP_aes_128_cbc();
    case 24: return EVP_aes_192_cbc();
    case 32: return EVP_aes_256_cbc();
    default: return nullptr;
  }
}

AnonymizeError unpad_error() { return AnonymizeError("AES decrypt/unpad failed: Unpad Error"); }

// A failure inside the crypto library that no input can cause: thrown, so
// that no caller takes it for a refused input. Its queued errors are
// dropped so that they cannot surface in a later call.
[[noreturn]] void cipher_failure() {
  ERR_clear_error();
  throw std::runtime_error("AES cipher operation failed");
}

unsigned char* bytes_of(std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); }
const unsigned char* bytes_of(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

// Runs the whole of `input` through an initialised context in pieces and
// finishes it. `out` must hold input.size() + 16 bytes; answers the number
// written.
bool run_cipher(EVP_CIPHER_CTX* ctx, bool encrypting, std::string_view input, std::size_t piece,
                std::string& out, std::size_t& written) {
  piece = std::clamp<std::size_t>(piece / kAesBlockSize * kAesBlockSize, kAesBlockSize, kAesMaxPiece);
  written = 0;
  for (std::size_t pos = 0; pos < input.size(); pos += piece) {
    const std::size_t n = std::min(piece, input.size() - pos);
    int out_len = 0;
    const int ok = encrypting
                       ? EVP_EncryptUpdate(ctx, bytes_of(out) + written, &out_len,
                                           bytes_of(input) + pos, static_cast<int>(n))
                       : EVP_DecryptUpdate(ctx, bytes_of(out) + written, &out_len,
                                           bytes_of(input) + pos, static_cast<int>(n));
    if (ok != 1 || out_len < 0) return false;
    written += static_cast<std::size_t>(out_len);
  }
  int out_len = 0;
  const int ok = encrypting ? EVP_EncryptFinal_ex(ctx, bytes_of(out) + written, &out_len)
                            : EVP_DecryptFinal_ex(ctx, bytes_of(out) + written, &out_len);
  if (ok != 1 || out_len < 0) return false;
  written += static_cast<std::size_t>(out_len);
  return written <= out.size();
}

}  // namespace

Result<void> check_aes_key_length(std::string_view key) {
  if (cipher_for_key(key) != nullptr) return {};
  return AnonymizeError("invalid AES key length: " + std::to_string(key.size()) +
                        " bytes (expected 16, 24 or 32)");
}

namespace {

// Runs `input` through AES-CBC in one direction, with PKCS#7 padding added
// by the library when `pad` (encryption only); without it, `input` must be
// whole blocks.
Result<std::string> run_cbc(std::string_view key, std::string_view iv, std::string_view input,
                            bool encrypting, bool pad, std::size_t piece) {
  Result<void> key_ok = check_aes_key_length(key);
  if (!key_ok.ok()) return key_ok.error();
  if (!pad && input.size() % kAesBlockSize != 0) return unpad_error();
  if (iv.size() != kAesBlockSize) cipher_failure();
  CipherContext ctx(EVP_CIPHER_CTX_new());
  // A context is plain memory: the library fails to make one only when
  // memory runs out.
  if (ctx == nullptr) throw std::bad_alloc();
  if (EVP_CipherInit_ex(ctx.get(), cipher_for_key(key), nullptr, bytes_of(key), bytes_of(iv),
                        encrypting ? 1 : 0) != 1) {
    cipher_failure();
  }
  EVP_CIPHER_CTX_set_padding(ctx.get(), pad ? 1 : 0);
  std::string out(input.size() + kAesBlockSize, '\0');
  std::size_t written = 0;
  if (!run_cipher(ctx.get(), encrypting, input, piece, out, written)) cipher_failure();
  out.resize(written);
  return out;
}

}  // namespace

Result<std::string> aes_cbc_encrypt_blocks(std::string_view key, std::string_view iv,
                                           std::string_view blocks, std::size_t piece) {
  return run_cbc(key, iv, blocks, true, false, piece);
}

Result<std::string> aes_cbc_decrypt_blocks(std::string_view key, std::string_view iv,
                                           std::string_view blocks, std::size_t piece) {
  return run_cbc(key, iv, blocks, false, false, piece);
}

Result<std::string> aes_cbc_encrypt(std::string_view key, std::string_view iv,
                                    std::string_view plaintext, std::size_t piece) {
  return run_cbc(key, iv, plaintext, true, true, piece);
}

Result<std::string> aes_cbc_decrypt(std::string_view key, std::string_view iv,
                                    std::string_view ciphertext, std::size_t piece) {
  // The padding is checked here rather than by the library, so that the
  // message is fixed and no library error text leaks into it.
  Result<std::string> blocks = aes_cbc_decrypt_blocks(key, iv, ciphertext, piece);
  if (!blocks.ok()) return blocks.error();
  std::string out = std::move(blocks).value();
  if (out.empty()) return unpad_error();
  const auto pad = static_cast<unsigned char>(out.back());
  if (pad == 0 || pad > kAesBlockSize || pad > out.size()) return unpad_error();
  const bool padding_ok = std::all_of(out.end() - pad, out.end(),
                                      [pad](char c) { return static_cast<unsigned char>(c) == pad; });
  if (!padding_ok) return unpad_error();
  out.resize(out.size() - pad);
  return out;
}

}  // namespace maradune::anonymizer
