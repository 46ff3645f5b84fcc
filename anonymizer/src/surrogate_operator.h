#ifndef MARADUNE_ANONYMIZER_SURROGATE_OPERATOR_H_
#define MARADUNE_ANONYMIZER_SURROGATE_OPERATOR_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "maradune/anonymizer/param_map.h"
#include "maradune/anonymizer/result.h"
#include "split_mix64.h"

namespace maradune::anonymizer {

// The domain of surrogate e-mail addresses, reserved for documentation.
inline constexpr std::string_view kSurrogateEmailDomain = "example.com";

// `n` decimal digits, one generator output (mod 10) each; advances `rng`
// by n steps.
std::string surrogate_digits(SplitMix64& rng, std::size_t n);

// Sixteen digits from the first 15 outputs of a generator started at
// `seed`, the last one a Luhn check digit.
std::string surrogate_card_number(std::uint64_t seed);

// "surrogate": a fake value for the `entity_type` ("ENTITY" when absent),
// fixed by the SHA-256 digest of `text`: a name for "PERSON", an address
// for "EMAIL_ADDRESS", a phone number, SSN, card number, IPv4 address,
// date, organization or town for their types, "<" + type + ">" for any
// other type. Fails only if the crypto library cannot digest.
Result<std::string> apply_surrogate(std::string_view text, const ParamMap& params);

}  // namespace maradune::anonymizer

#endif  // MARADUNE_ANONYMIZER_SURROGATE_OPERATOR_H_
