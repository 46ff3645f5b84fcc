// The Base64 codec and "decrypt" on arbitrary input. Decoding accepts only
// canonical text, so whatever it accepts must encode back to the same
// text; encoding must always decode back to its input.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "base64.h"
#include "crypto_operators.h"
#include "fuzz_check.h"
#include "maradune/anonymizer/param_map.h"
#include "maradune/base/utf8.h"

namespace an = maradune::anonymizer;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string key = input.ConsumeRandomLengthString(40);
  const std::string text = input.ConsumeRemainingBytesAsString();

  const an::Result<std::string> decoded = an::base64_decode(text);
  if (decoded.ok()) {
    FUZZ_CHECK(an::base64_encode(decoded.value()) == text);
  } else {
    FUZZ_CHECK(!decoded.error().message().empty());
  }
  const an::Result<std::string> round = an::base64_decode(an::base64_encode(text));
  FUZZ_CHECK(round.ok() && round.value() == text);

  an::ParamMap params;
  params.emplace("key", an::ParamValue::string(key));
  const an::Result<std::string> plain = an::apply_decrypt(text, params);
  // Whatever decrypt returns is text the caller may hand on: valid UTF-8.
  if (plain.ok()) FUZZ_CHECK(!maradune::base::check_utf8(plain.value()).has_value());
  return 0;
}
