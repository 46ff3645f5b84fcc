#ifndef MARADUNE_ANALYZER_VALIDATORS_H_
#define MARADUNE_ANALYZER_VALIDATORS_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "maradune/analyzer/check_outcome.h"

namespace maradune::analyzer {

// The value (0-9) of every ASCII digit byte of `text`, in text order; every
// other byte is skipped.
std::vector<std::uint8_t> ascii_digit_values(std::string_view text);

// The Luhn test over the ASCII digits of `text` (other characters skipped).
// False for fewer than two digits.
bool luhn_valid(std::string_view text);

// The generic check functions. Each reads only the form of the text its
// rule names (ASCII digits, upper-cased ASCII alphanumerics, or raw bytes)
// and returns an outcome for every input.
CheckOutcome check_credit_card(std::string_view text);
// A Base58 text longer than 40 bytes, the longest the crypto-address
// pattern matches, is Invalid without being decoded.
CheckOutcome check_crypto_address(std::string_view text);
CheckOutcome check_iban(std::string_view text);
CheckOutcome check_imei(std::string_view text);
CheckOutcome check_vin(std::string_view text);
CheckOutcome check_us_ssn(std::string_view text);
CheckOutcome check_uk_nhs(std::string_view text);

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_VALIDATORS_H_
