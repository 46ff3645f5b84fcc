#ifndef MARADUNE_ANONYMIZER_BASE64_H_
#define MARADUNE_ANONYMIZER_BASE64_H_

#include <string>
#include <string_view>

#include "maradune/anonymizer/result.h"

namespace maradune::anonymizer {

// Base64 of `bytes` in the standard alphabet with "=" padding and no line
// breaks.
std::string base64_encode(std::string_view bytes);

// The bytes of `text`, which must be canonical standard Base64: a length
// that is a multiple of 4, "=" only as the padding of the last group, and
// no set bits after the last decoded byte. Errors carry the texts
// "Invalid symbol B, offset I.", "Invalid input length: N",
// "Invalid last symbol B, offset I." or "Invalid padding" (B a byte value,
// I an offset into `text`, N the length of `text`).
Result<std::string> base64_decode(std::string_view text);

}  // namespace maradune::anonymizer

#endif  // MARADUNE_ANONYMIZER_BASE64_H_
