/*
 * Tests AES-CBC encryption in two layers. The first is the aes_cbc functions, which take a key, a
 * 16-byte initialisation vector and data, with a padded form and a raw block form. The second is
 * the "encrypt" and "decrypt" operators, whose text is base64 of the vector followed by the padded
 * ciphertext. apply_encrypt_with accepts a byte-source function, so tests can fix the vector or
 * make the source fail. Known-answer vectors pin the cipher. The tables also pin the order in
 * which decrypt reports faults: base64, then length, then key length, then unpadding, then UTF-8.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

#include "aes_cbc.h"
#include "base64.h"
#include "crypto_operators.h"
#include "operator_test_util.h"

namespace maradune::anonymizer {
namespace {

// ASCII keys, so their character counts equal their byte counts of 16, 24 and 32.
const std::string kKey16 = "0123456789abcdef";
const std::string kKey24 = "0123456789abcdef01234567";
const std::string kKey32 = "0123456789abcdef0123456789abcdef";

ParamMap key_params(std::string key) { return {{"key", ParamValue::string(std::move(key))}}; }

// A predictable source for the vector: byte i is i * 7 + 3, so the first bytes are 3, 10, 17.
// Returning true reports that the bytes were filled.
bool counting_bytes(unsigned char* out, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(i * 7 + 3);
  return true;
}

// Returning false is how a source reports that it could not fill the buffer.
bool failing_source(unsigned char*, std::size_t) { return false; }

// Base64 of a fixed vector and the ciphertext of `plaintext`, made with
// aes_cbc_encrypt directly so that any plaintext bytes can be encrypted.
std::string encrypted_text(const std::string& key, const std::string& plaintext) {
  const std::string iv(16, '\x5a');
  // The fixed vector of 0x5a bytes makes the output repeatable, and value() assumes the key given
  // is valid.
  return base64_encode(iv + aes_cbc_encrypt(key, iv, plaintext).value());
}

std::string decrypt_text(std::string_view text, const ParamMap& params) {
  return apply_text("decrypt", text, params);
}

TEST(EncryptOperatorTest, OutputLengths) {
  // Each pair is a span length and the expected output length: 15 bytes pad to 16, plus the
  // 16-byte vector, give 32 bytes and 44 characters. 16 bytes gain a whole padding block and give
  // 48 bytes and 64 characters.
  for (const auto& [span_bytes, chars] :
       std::vector<std::pair<std::size_t, std::size_t>>{{0, 44}, {15, 44}, {16, 64}, {17, 64}, {31, 64}, {32, 88}}) {
    const std::string span(span_bytes, 'x');
    const std::string out = apply_text("encrypt", span, key_params(kKey16));
    EXPECT_EQ(out.size(), chars) << span_bytes;
    // PKCS#7 always adds at least one byte, so the decoded size is the vector plus n / 16 + 1
    // blocks.
    EXPECT_EQ(base64_decode(out).value().size(), 16 + 16 * (span_bytes / 16 + 1));
  }
}

TEST(EncryptOperatorTest, FreshVectorsAndRoundTripForEveryKeySize) {
  // The last key is fifteen characters but sixteen bytes, since "é" takes two bytes, so key length
  // is counted in bytes.
  for (const std::string& key : {kKey16, kKey24, kKey32, std::string("\u00e9123456789abcde")}) {
    const ParamMap params = key_params(key);
    for (const std::string& span : std::vector<std::string>{"", "Jane Doe", "J\u00fcrgen M\u00fcller \u20ac", std::string(1000, 'z')}) {
      const std::string a = apply_text("encrypt", span, params);
      const std::string b = apply_text("encrypt", span, params);
      // A fresh vector is drawn on each call, so encrypting the same span twice gives different
      // text.
      EXPECT_NE(a, b);
      EXPECT_EQ(decrypt_text(a, params), span);
      // Leading and trailing whitespace, including the ideographic space U+3000, is trimmed before
      // base64 decoding.
      EXPECT_EQ(decrypt_text(" \t\r\n" + b + "\n\u3000", params), span);
    }
  }
}

TEST(EncryptOperatorTest, KeyErrors) {
  // apply reports a refusal as "error: " plus the message, and a key that is not a string counts
  // as missing.
  EXPECT_EQ(apply_text("encrypt", "x", {}), "error: `key` is required");
  EXPECT_EQ(apply_text("encrypt", "x", {{"key", ParamValue::unsigned_number(1234567890123456)}}),
            "error: `key` is required");
  EXPECT_EQ(apply_text("encrypt", "x", key_params("0123456789")),
            "error: invalid AES key length: 10 bytes (expected 16, 24 or 32)");
  // Fifteen characters, sixteen bytes: a valid key. Sixteen characters with
  // one two-byte character: seventeen bytes.
  EXPECT_EQ(check_text("encrypt", key_params("\u00e9123456789abcde")), "ok");
  EXPECT_EQ(apply_text("encrypt", "x", key_params("\u00e9123456789abcdef")),
            "error: invalid AES key length: 17 bytes (expected 16, 24 or 32)");

  // The check words the length fault differently from apply, which names the byte count.
  const std::string wrong_length = "`key` must be 16, 24 or 32 bytes long";
  for (const char* op : {"encrypt", "decrypt"}) {
    EXPECT_EQ(check_text(op, {}), "`key` is required");
    EXPECT_EQ(check_text(op, {{"key", ParamValue::boolean(true)}}), "`key` is required");
    EXPECT_EQ(check_text(op, key_params("")), wrong_length);
    EXPECT_EQ(check_text(op, key_params("0123456789")), wrong_length);
    // Seventeen bytes: one over the shortest valid length is refused as well.
    EXPECT_EQ(check_text(op, key_params(kKey16 + "0")), wrong_length);
    for (const std::string& key : {kKey16, kKey24, kKey32}) EXPECT_EQ(check_text(op, key_params(key)), "ok");
  }
}

TEST(EncryptOperatorTest, FailingRandomSourceIsThrownNotRefused) {
  // No input makes the source fail, so it must not look like a refused
  // parameter to the caller.
  try {
    (void)apply_encrypt_with("secret", key_params(kKey16), failing_source);
    // Reached only if the call returns, which would mean the source failure did not escape as an
    // exception.
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "random number generator failed");
  }
  // The key is read first: a missing one is still the caller's error.
  Result<std::string> no_key = apply_encrypt_with("secret", {}, failing_source);
  EXPECT_EQ(no_key.error().message(), "`key` is required");
}

TEST(EncryptOperatorTest, VectorLeadsTheOutput) {
  Result<std::string> r = apply_encrypt_with("secret", key_params(kKey16), counting_bytes);
  ASSERT_TRUE(r.ok());
  const std::string bytes = base64_decode(r.value()).value();
  // Filling a buffer from the same source gives the vector that should lead the decoded output.
  unsigned char expected_iv[16];
  counting_bytes(expected_iv, 16);
  EXPECT_EQ(std::memcmp(bytes.data(), expected_iv, 16), 0);
  EXPECT_EQ(decrypt_text(r.value(), key_params(kKey16)), "secret");
}

// The bytes that `hex` spells (two digits a byte).
std::string from_hex(std::string_view hex) {
  std::string out;
  // Reads pairs of digits in base 16; a final unpaired digit is skipped because i + 1 must be
  // inside the string.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

std::string xor_of(std::string a, std::string_view b) {
  // b must be at least as long as a, and the result keeps a's length.
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<char>(a[i] ^ b[i]);
  return a;
}

// The known-answer vectors of NIST SP 800-38A, F.2.1 to F.2.6 (CBC-AES128,
// -AES192, -AES256, each encrypted and decrypted), with the block that
// PKCS#7 padding adds to their 64-byte plaintext and the whole "encrypt"
// output for it, both as `openssl enc` writes them.
const std::string kNistIv = from_hex("000102030405060708090a0b0c0d0e0f");
const std::string kNistPlaintext = from_hex(
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");

// One known-answer case: hex key and ciphertext, the hex of the extra block that padding adds, and
// the whole base64 operator output.
struct NistVector {
  const char* key;
  const char* ciphertext;
  const char* padding_block;
  const char* encrypted;
};

const NistVector kNistVectors[] = {
    {"2b7e151628aed2a6abf7158809cf4f3c",
     "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
     "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7",
     "8cb82807230e1321d3fae00d18cc2012",
     "AAECAwQFBgcICQoLDA0OD3ZJq6yBGbJGzumOmxLpGX1QhsubUHIZ7pXbETqRdniyc77WuOPBdDtxFuaeIiKVFj/"
     "xyqFoH6wJEg7KMHWG4aeMuCgHIw4TIdP64A0YzCAS"},
    {"8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
     "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a"
     "571b242012fb7ae07fa9baac3df102e008b0e27988598881d920a9e64f5615cd",
     "612ccd79224b350935d45dd6a98f8176",
     "AAECAwQFBgcICQoLDA0OD08CHbJDvGM9cXgYOp+gcei02a2prX3t9OXnOHY/aRRaVxskIBL7euB/"
     "qbqsPfEC4Aiw4nmIWYiB2SCp5k9WFc1hLM15Iks1CTXUXdapj4F2"},
    {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
     "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
     "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b",
     "3f461796d6b0d6b2e0c2a72b4d80e644",
     "AAECAwQFBgcICQoLDA0OD/WMTATW5fG6d56r+197+9ac/E6WftuAjWefd3vGcCx9OfIzaanZus+"
     "lMOJjBCMUYbLrBeLDm+n82mwZB4xqnRs/RheW1rDWsuDCpytNgOZE"},
};

// Writes 0, 1, 2 and so on, so the operator's drawn vector equals kNistIv.
bool nist_iv_source(unsigned char* out, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(i);
  return true;
}

TEST(AesCbcTest, NistKnownAnswers) {
  for (const NistVector& v : kNistVectors) {
    SCOPED_TRACE(v.key);
    const std::string key = from_hex(v.key);
    const std::string ciphertext = from_hex(v.ciphertext);
    // The raw block functions add no padding. The optional last argument is the piece size, and
    // processing in pieces of that size must give the same bytes.
    EXPECT_EQ(aes_cbc_encrypt_blocks(key, kNistIv, kNistPlaintext).value(), ciphertext);
    EXPECT_EQ(aes_cbc_encrypt_blocks(key, kNistIv, kNistPlaintext, 16).value(), ciphertext);
    EXPECT_EQ(aes_cbc_decrypt_blocks(key, kNistIv, ciphertext).value(), kNistPlaintext);
    EXPECT_EQ(aes_cbc_decrypt_blocks(key, kNistIv, ciphertext, 32).value(), kNistPlaintext);
    // With padding: the same blocks, then one whole block of 16s.
    const std::string padded = ciphertext + from_hex(v.padding_block);
    // The 64-byte plaintext is a whole number of blocks, so padding appends a full fifth block.
    EXPECT_EQ(aes_cbc_encrypt(key, kNistIv, kNistPlaintext).value(), padded);
    EXPECT_EQ(aes_cbc_decrypt(key, kNistIv, padded).value(), kNistPlaintext);
  }
}

TEST(EncryptOperatorTest, NistKnownAnswersThroughTheOperators) {
  for (const NistVector& v : kNistVectors) {
    SCOPED_TRACE(v.key);
    const ParamMap params = key_params(from_hex(v.key));
    Result<std::string> encrypted = apply_encrypt_with(kNistPlaintext, params, nist_iv_source);
    ASSERT_TRUE(encrypted.ok()) << encrypted.error().message();
    // The whole text must match: the vector, then the four cipher blocks, then the padding block,
    // all in base64.
    EXPECT_EQ(encrypted.value(), v.encrypted);
    // The plaintext is not UTF-8 (its second byte is 0xc1): the operator
    // decrypts it and then refuses it, exactly there.
    EXPECT_EQ(decrypt_text(v.encrypted, params),
              "error: invalid utf-8 sequence of 1 bytes from index 1");
    // The first cipher block decrypts to P1 xor IV, so under the vector
    // IV xor P1 xor B it decrypts to any block B: here a text and its padding.
    const std::string block = std::string("Jane Doe") + std::string(8, '\x08');
    // The block ends in eight 0x08 bytes, which is valid PKCS#7 padding of length 8, so unpadding
    // leaves "Jane Doe".
    const std::string iv = xor_of(xor_of(kNistIv, kNistPlaintext.substr(0, 16)), block);
    // Only the first cipher block is sent, so the forged vector alone decides what it decrypts to.
    const std::string text = base64_encode(iv + from_hex(v.ciphertext).substr(0, 16));
    EXPECT_EQ(decrypt_text(text, params), "Jane Doe");
  }
}

TEST(AesCbcTest, AVectorOfTheWrongLengthIsThrownNotRefused) {
  // Only this library makes vectors, so a wrong one is its own fault.
  for (const std::string& iv : {std::string(), std::string(15, 'v'), std::string(17, 'v')}) {
    // Vectors of 0, 15 and 17 bytes are thrown as std::runtime_error instead of being returned as
    // errors.
    EXPECT_THROW((void)aes_cbc_encrypt(kKey16, iv, "x"), std::runtime_error) << iv.size();
    EXPECT_THROW((void)aes_cbc_decrypt(kKey16, iv, std::string(16, 'c')), std::runtime_error);
  }
  // A refused key still comes first, as the caller's error.
  EXPECT_FALSE(aes_cbc_encrypt("short", "", "x").ok());
}

// 1000 random bytes pad to 1008. Pieces of 16, 48 and 64 bytes must reproduce the one-shot result
// exactly.
TEST(AesCbcTest, PiecewiseProcessingGivesTheSameResult) {
  std::mt19937 gen(7);
  std::string data(1000, '\0');
  for (char& c : data) c = static_cast<char>(gen());
  const std::string iv(16, '\x11');
  const std::string whole = aes_cbc_encrypt(kKey32, iv, data).value();
  EXPECT_EQ(aes_cbc_encrypt(kKey32, iv, data, 16).value(), whole);
  EXPECT_EQ(aes_cbc_encrypt(kKey32, iv, data, 48).value(), whole);
  EXPECT_EQ(aes_cbc_decrypt(kKey32, iv, whole, 16).value(), data);
  EXPECT_EQ(aes_cbc_decrypt(kKey32, iv, whole, 64).value(), data);
}

TEST(DecryptOperatorTest, ErrorTable) {
  const ParamMap k16 = key_params(kKey16);
  const std::string valid = apply_text("encrypt", "hello", k16);
  // "hello" pads to one block, and with the vector that makes 32 bytes, or 44 base64 characters.
  ASSERT_EQ(valid.size(), 44u);
  std::string with_line_break = valid;
  // A line break inside the text is not trimmed like outer whitespace, so it is reported at its
  // own offset.
  with_line_break.insert(10, "\n");
  std::string url_safe = valid;
  // "-" belongs to the URL-safe alphabet, which this decoder refuses.
  url_safe[5] = '-';

  struct Case {
    std::string text;
    ParamMap params;
    std::string expected;
  } cases[] = {
      {valid, {}, "`key` is required"},
      {valid, {{"key", ParamValue::unsigned_number(5)}}, "`key` is required"},
      {"", k16, "ciphertext too short"},
      {" \t\n\r\u00a0\u2028 ", k16, "ciphertext too short"},
      {base64_encode(std::string(16, 'a')), k16, "ciphertext too short"},
      {base64_encode(std::string(17, 'a')), k16, "AES decrypt/unpad failed: Unpad Error"},
      {base64_encode(std::string(31, 'a')), k16, "AES decrypt/unpad failed: Unpad Error"},
      {with_line_break, k16, "invalid base64: Invalid symbol 10, offset 10."},
      {"  " + with_line_break + "\n", k16, "invalid base64: Invalid symbol 10, offset 10."},
      {url_safe, k16, "invalid base64: Invalid symbol 45, offset 5."},
      {valid.substr(0, 43), k16, "invalid base64: Invalid padding"},
      {valid.substr(0, 41), k16, "invalid base64: Invalid input length: 41"},
      {valid + "=", k16, "invalid base64: Invalid symbol 61, offset 43."},
      // Base64 errors come before the key length is looked at.
      {with_line_break, key_params("short"), "invalid base64: Invalid symbol 10, offset 10."},
      {base64_encode(std::string(16, 'a')), key_params("short"), "ciphertext too short"},
      {valid, key_params("short"), "invalid AES key length: 5 bytes (expected 16, 24 or 32)"},
      {base64_encode(std::string(17, 'a')), key_params("short"),
       "invalid AES key length: 5 bytes (expected 16, 24 or 32)"},
      {encrypted_text(kKey16, "a\xff" "b"), k16, "invalid utf-8 sequence of 1 bytes from index 1"},
      {encrypted_text(kKey16, "ab\xe2\x82"), k16, "incomplete utf-8 byte sequence from index 2"},
      {encrypted_text(kKey16, "\xed\xa0\x80"), k16, "invalid utf-8 sequence of 1 bytes from index 0"},
      {encrypted_text(kKey16, "\xe2\x82z"), k16, "invalid utf-8 sequence of 2 bytes from index 0"},
      {encrypted_text(kKey16, "\xf0\x9f\x98z"), k16, "invalid utf-8 sequence of 3 bytes from index 0"},
  };
  // Every refusal comes back from apply as "error: " followed by the message in the table.
  for (const Case& c : cases) EXPECT_EQ(decrypt_text(c.text, c.params), "error: " + c.expected) << c.text;
}

TEST(DecryptOperatorTest, WrongKeyOrTamperedBlocksNeverLeakLibraryText) {
  // The text is built with the right key, and that key must decrypt it back.
  const std::string text = encrypted_text(kKey16, "attack at dawn");
  EXPECT_EQ(decrypt_text(text, key_params(kKey16)), "attack at dawn");
  int unpad_errors = 0;
  // A wrong key decrypts to unrelated bytes. The check allows a non-error result, an unpad error
  // or a UTF-8 error, and nothing else.
  for (const std::string& key : {kKey24, kKey32, std::string("fedcba9876543210")}) {
    const std::string r = decrypt_text(text, key_params(key));
    if (r == "error: AES decrypt/unpad failed: Unpad Error") ++unpad_errors;
    // rfind at position 0 tests for a prefix, so the first condition means the result is not an
    // error at all.
    EXPECT_TRUE(r.rfind("error: ", 0) != 0 || r == "error: AES decrypt/unpad failed: Unpad Error" ||
                r.find("utf-8") != std::string::npos)
        << r;
  }
  // At least one of the three wrong keys must fail at unpadding, so the padding check really runs.
  EXPECT_GE(unpad_errors, 1);
}

}  // namespace
}  // namespace maradune::anonymizer
