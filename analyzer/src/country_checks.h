#ifndef MARADUNE_ANALYZER_COUNTRY_CHECKS_H_
#define MARADUNE_ANALYZER_COUNTRY_CHECKS_H_

#include <string_view>

#include "maradune/analyzer/check_outcome.h"

namespace maradune::analyzer {

// Check functions of national identifiers, grouped by the scheme of their
// check digits or letters. Each is total: every input yields an outcome.

// Weighted sums of the digits.
CheckOutcome check_cz_birth_number(std::string_view text);
CheckOutcome check_kr_rrn(std::string_view text);
CheckOutcome check_de_tax_id(std::string_view text);
CheckOutcome check_ru_snils(std::string_view text);
CheckOutcome check_pt_nif(std::string_view text);
CheckOutcome check_be_nrn(std::string_view text);
CheckOutcome check_tr_tckn(std::string_view text);
CheckOutcome check_nl_bsn(std::string_view text);
CheckOutcome check_br_cnpj(std::string_view text);
CheckOutcome check_br_cpf(std::string_view text);
CheckOutcome check_au_medicare(std::string_view text);
CheckOutcome check_au_acn(std::string_view text);
CheckOutcome check_au_tfn(std::string_view text);
CheckOutcome check_au_abn(std::string_view text);
CheckOutcome check_pl_pesel(std::string_view text);

// The Luhn sum.
CheckOutcome check_za_id(std::string_view text);
CheckOutcome check_ca_sin(std::string_view text);
CheckOutcome check_se_personnummer(std::string_view text);
CheckOutcome check_it_vat(std::string_view text);

// A letter and digits read together.
CheckOutcome check_tw_national_id(std::string_view text);
CheckOutcome check_cn_ric(std::string_view text);
CheckOutcome check_fi_hetu(std::string_view text);

// The Verhoeff scheme.
CheckOutcome check_in_aadhaar(std::string_view text);

// A check letter from a table.
CheckOutcome check_sg_nric(std::string_view text);
CheckOutcome check_es_nie(std::string_view text);
CheckOutcome check_es_nif(std::string_view text);

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_COUNTRY_CHECKS_H_
