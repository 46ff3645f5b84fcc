// Every check function on arbitrary bytes: each must return one of the
// three outcomes for any input, read only its argument, and agree with a
// plain reference where one is short enough to write out here.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "country_checks.h"
#include "fuzz_check.h"
#include "validators.h"

namespace {

using maradune::analyzer::CheckOutcome;
using maradune::analyzer::Validator;
namespace a = maradune::analyzer;

constexpr Validator kChecks[] = {
    a::check_credit_card, a::check_crypto_address, a::check_iban,
    a::check_imei, a::check_vin, a::check_us_ssn,
    a::check_uk_nhs, a::check_cz_birth_number, a::check_tw_national_id,
    a::check_kr_rrn, a::check_za_id, a::check_se_personnummer,
    a::check_de_tax_id, a::check_ru_snils, a::check_cn_ric,
    a::check_pt_nif, a::check_be_nrn, a::check_tr_tckn,
    a::check_nl_bsn, a::check_br_cnpj, a::check_br_cpf,
    a::check_ca_sin, a::check_fi_hetu, a::check_it_vat,
    a::check_in_aadhaar, a::check_au_medicare, a::check_au_acn,
    a::check_au_tfn, a::check_au_abn, a::check_sg_nric,
    a::check_pl_pesel, a::check_es_nie, a::check_es_nif,
};

// Luhn as it is usually written: double every second digit from the right.
bool reference_luhn(std::string_view text) {
  std::vector<int> digits;
  for (char c : text) {
    if (c >= '0' && c <= '9') digits.push_back(c - '0');
  }
  if (digits.size() < 2) return false;
  int sum = 0;
  bool twice = false;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    int d = *it;
    if (twice) d = d * 2 > 9 ? d * 2 - 9 : d * 2;
    sum += d;
    twice = !twice;
  }
  return sum % 10 == 0;
}

bool is_outcome(CheckOutcome outcome) {
  return outcome == CheckOutcome::kInvalid || outcome == CheckOutcome::kValid ||
         outcome == CheckOutcome::kUndetermined;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly `size` bytes on the heap, so that AddressSanitizer
  // sees any read past the end of the argument.
  const std::vector<char> bytes(data, data + size);
  const std::string_view text(bytes.data(), bytes.size());
  for (Validator check : kChecks) {
    const CheckOutcome first = check(text);
    FUZZ_CHECK(is_outcome(first));
    FUZZ_CHECK(check(text) == first);
  }
  FUZZ_CHECK(a::luhn_valid(text) == reference_luhn(text));
  return 0;
}
