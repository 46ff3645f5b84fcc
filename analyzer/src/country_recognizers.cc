/*
 * Holds the fixed table of country identifier recognizers and turns it into recognizer objects.
 * Each row gives an entity type, one named pattern with its base score, an optional check function
 * declared in country_checks.h (nullptr where the row has none), and context words.
 * country_recognizer_rows builds the table once and hands out that same instance for the life of
 * the process. country_recognizers passes it to build_recognizers on every call, so each call
 * yields fresh objects while the rows stay shared. Every pattern that holds letters scores 0.3 or
 * 0.4, and most patterns of plain digits score 0.05 or 0.1.
 */
#include "country_recognizers.h"

#include "country_checks.h"
#include "recognizer_table.h"
#include "validators.h"

namespace maradune::analyzer {

// The country recognizers in registry order: name, entity type, pattern
// (name, expression, score), check function, context words. Several rows
// share an expression on purpose (the compiled program is shared too); the
// row order decides which of them survives a tie on the same span.
const std::vector<RecognizerRow>& country_recognizer_rows() {
  // The vector is built on the first call, only once even when several threads call at the same
  // time. It is allocated and never freed, so no destructor runs at exit and the returned
  // reference stays usable during static teardown. As an example of a shared expression, \b\d{3}
  // ?\d{3} ?\d{3}\b appears in the TFN, ACN and SIN rows, so the text 123 456 789 is a candidate
  // for all three, and only their check functions set them apart. Likewise \b\d{11}\b is shared by
  // PESEL, Italian VAT and the German tax ID, and \b\d{9}\b by US passport, BSN and Portuguese
  // NIF. Inserting a row moves every later row down the registry order.
  static const std::vector<RecognizerRow>* rows = new std::vector<RecognizerRow>{
    {"NhsRecognizer",
     "UK_NHS",
     {
         {"NHS", R"(\b\d{3}[ -]?\d{3}[ -]?\d{4}\b)", 0.3},
     },
     check_uk_nhs,
     {"nhs", "health", "national", "service"}},
    {"UkNinoRecognizer",
     "UK_NINO",
     {
         {"NINO", R"(\b[ABCEGHJ-PRSTW-Z][ABCEGHJ-NPRSTW-Z] ?\d{2} ?\d{2} ?\d{2} ?[A-D]\b)", 0.4},
     },
     nullptr,
     {"national", "insurance", "nino", "ni"}},
    {"EsNifRecognizer",
     "ES_NIF",
     {
         {"NIF", R"(\b\d{8}[A-HJ-NP-TV-Za-hj-np-tv-z]\b)", 0.3},
     },
     check_es_nif,
     {"nif", "dni", "documento", "identidad"}},
    {"EsNieRecognizer",
     "ES_NIE",
     {
         {"NIE", R"(\b[XYZxyz]\d{7}[A-Za-z]\b)", 0.3},
     },
     check_es_nie,
     {"nie", "extranjero", "identidad"}},
    {"PlPeselRecognizer",
     "PL_PESEL",
     {
         {"PESEL", R"(\b\d{11}\b)", 0.1},
     },
     check_pl_pesel,
     {"pesel"}},
    {"SgNricRecognizer",
     "SG_NRIC_FIN",
     {
         {"NRIC", R"(\b[STFGstfg]\d{7}[A-Za-z]\b)", 0.3},
     },
     check_sg_nric,
     {"nric", "fin", "identity"}},
    {"SgUenRecognizer",
     "SG_UEN",
     {
         {"UEN", R"(\b\d{8,9}[A-Za-z]\b)", 0.3},
     },
     nullptr,
     {"uen", "entity", "business"}},
    {"AuAbnRecognizer",
     "AU_ABN",
     {
         {"ABN", R"(\b\d{2} ?\d{3} ?\d{3} ?\d{3}\b)", 0.1},
     },
     check_au_abn,
     {"abn", "australian", "business", "number"}},
    {"AuTfnRecognizer",
     "AU_TFN",
     {
         {"TFN", R"(\b\d{3} ?\d{3} ?\d{3}\b)", 0.1},
     },
     check_au_tfn,
     {"tfn", "tax", "file", "number"}},
    {"AuAcnRecognizer",
     "AU_ACN",
     {
         {"ACN", R"(\b\d{3} ?\d{3} ?\d{3}\b)", 0.1},
     },
     check_au_acn,
     {"acn", "company", "australian"}},
    {"AuMedicareRecognizer",
     "AU_MEDICARE",
     {
         {"Medicare", R"(\b[2-6]\d{3} ?\d{5} ?\d\b)", 0.1},
     },
     check_au_medicare,
     {"medicare"}},
    {"InAadhaarRecognizer",
     "IN_AADHAAR",
     {
         {"Aadhaar", R"(\b[2-9]\d{3} ?\d{4} ?\d{4}\b)", 0.1},
     },
     check_in_aadhaar,
     {"aadhaar", "uid", "uidai"}},
    {"InPanRecognizer",
     "IN_PAN",
     {
         {"PAN", R"(\b[A-Za-z]{5}\d{4}[A-Za-z]\b)", 0.3},
     },
     nullptr,
     {"pan", "permanent", "account"}},
    {"InVoterRecognizer",
     "IN_VOTER",
     {
         {"Voter ID", R"(\b[A-Za-z]{3}\d{7}\b)", 0.3},
     },
     nullptr,
     {"voter", "epic", "election"}},
    {"InPassportRecognizer",
     "IN_PASSPORT",
     {
         {"IN Passport", R"(\b[A-Za-z]\d{7}\b)", 0.3},
     },
     nullptr,
     {"passport"}},
    {"InVehicleRegistrationRecognizer",
     "IN_VEHICLE_REGISTRATION",
     {
         {"IN Vehicle", R"(\b[A-Za-z]{2}\d{2}[A-Za-z]{1,2}\d{4}\b)", 0.3},
     },
     nullptr,
     {"vehicle", "registration", "number", "plate"}},
    {"ItFiscalCodeRecognizer",
     "IT_FISCAL_CODE",
     {
         {"CF", R"(\b[A-Za-z]{6}\d{2}[A-Za-z]\d{2}[A-Za-z]\d{3}[A-Za-z]\b)", 0.3},
     },
     nullptr,
     {"codice", "fiscale", "fiscal", "code"}},
    {"ItVatRecognizer",
     "IT_VAT_CODE",
     {
         {"VAT", R"(\b\d{11}\b)", 0.1},
     },
     check_it_vat,
     {"vat", "iva", "partita"}},
    {"ItDriverLicenseRecognizer",
     "IT_DRIVER_LICENSE",
     {
         {"IT DL", R"(\b[A-Za-z]{2}\d{7}[A-Za-z]\b)", 0.3},
     },
     nullptr,
     {"patente", "driver", "license", "licence"}},
    {"FiHetuRecognizer",
     "FI_PERSONAL_IDENTITY_CODE",
     {
         {"HETU", R"(\b\d{6}[-+ABCDEFYXWVU]\d{3}[0-9A-Ya-y]\b)", 0.3},
     },
     check_fi_hetu,
     {"hetu", "henkilotunnus", "identity"}},
    {"CaSinRecognizer",
     "CA_SIN",
     {
         {"SIN", R"(\b\d{3} ?\d{3} ?\d{3}\b)", 0.1},
     },
     check_ca_sin,
     {"sin", "social", "insurance"}},
    {"UsItinRecognizer",
     "US_ITIN",
     {
         {"ITIN", R"(\b9\d{2}[- ]?\d{2}[- ]?\d{4}\b)", 0.3},
     },
     nullptr,
     {"itin", "taxpayer", "individual", "tax"}},
    {"UsPassportRecognizer",
     "US_PASSPORT",
     {
         {"US Passport", R"(\b\d{9}\b)", 0.05},
     },
     nullptr,
     {"passport", "travel", "document"}},
    {"UsDriverLicenseRecognizer",
     "US_DRIVER_LICENSE",
     {
         {"US DL", R"(\b[A-Za-z]\d{6,12}\b)", 0.3},
     },
     nullptr,
     {"driver", "license", "licence", "dl"}},
    {"UsBankRecognizer",
     "US_BANK_NUMBER",
     {
         {"US Bank", R"(\b\d{8,17}\b)", 0.05},
     },
     nullptr,
     {"bank", "account", "acct", "routing", "checking", "savings"}},
    {"BrCpfRecognizer",
     "BR_CPF",
     {
         {"CPF", R"(\b\d{3}\.?\d{3}\.?\d{3}-?\d{2}\b)", 0.1},
     },
     check_br_cpf,
     {"cpf"}},
    {"BrCnpjRecognizer",
     "BR_CNPJ",
     {
         {"CNPJ", R"(\b\d{2}\.?\d{3}\.?\d{3}/?\d{4}-?\d{2}\b)", 0.1},
     },
     check_br_cnpj,
     {"cnpj"}},
    {"NlBsnRecognizer",
     "NL_BSN",
     {
         {"BSN", R"(\b\d{9}\b)", 0.1},
     },
     check_nl_bsn,
     {"bsn", "burgerservicenummer"}},
    {"TrTcknRecognizer",
     "TR_TCKN",
     {
         {"TCKN", R"(\b[1-9]\d{10}\b)", 0.1},
     },
     check_tr_tckn,
     {"tc", "kimlik", "tckn"}},
    {"BeNrnRecognizer",
     "BE_NRN",
     {
         {"NRN", R"(\b\d{2}\.?\d{2}\.?\d{2}-?\d{3}\.?\d{2}\b)", 0.1},
     },
     check_be_nrn,
     {"rijksregister", "niss", "nrn"}},
    {"PtNifRecognizer",
     "PT_NIF",
     {
         {"PT NIF", R"(\b\d{9}\b)", 0.1},
     },
     check_pt_nif,
     {"nif", "contribuinte"}},
    {"CnRicRecognizer",
     "CN_RIC",
     {
         {"RIC", R"(\b\d{17}[\dXx]\b)", 0.1},
     },
     check_cn_ric,
     {"身份证", "id"}},
    {"RuSnilsRecognizer",
     "RU_SNILS",
     {
         {"SNILS", R"(\b\d{3}-?\d{3}-?\d{3} ?\d{2}\b)", 0.1},
     },
     check_ru_snils,
     {"снилс", "snils"}},
    {"DeTaxRecognizer",
     "DE_TAX_ID",
     {
         {"Steuer-ID", R"(\b\d{11}\b)", 0.05},
     },
     check_de_tax_id,
     {"steuer", "steueridentifikationsnummer", "tax"}},
    {"SePnrRecognizer",
     "SE_PERSONNUMMER",
     {
         {"Personnummer", R"(\b\d{6}[-+]?\d{4}\b)", 0.1},
     },
     check_se_personnummer,
     {"personnummer"}},
    {"ZaIdRecognizer",
     "ZA_ID",
     {
         {"ZA ID", R"(\b\d{13}\b)", 0.1},
     },
     check_za_id,
     {"id", "identity"}},
    {"KrRrnRecognizer",
     "KR_RRN",
     {
         {"RRN", R"(\b\d{6}-?\d{7}\b)", 0.1},
     },
     check_kr_rrn,
     {"주민", "rrn"}},
    {"JpMyNumberRecognizer",
     "JP_MYNUMBER",
     {
         {"My Number", R"(\b\d{4} ?\d{4} ?\d{4}\b)", 0.1},
     },
     nullptr,
     {"mynumber", "個人番号", "マイナンバー"}},
    {"MxRfcRecognizer",
     "MX_RFC",
     {
         {"RFC", R"(\b[A-Za-z]{4}\d{6}[A-Za-z0-9]{3}\b)", 0.3},
     },
     nullptr,
     {"rfc"}},
    {"MxCurpRecognizer",
     "MX_CURP",
     {
         {"CURP", R"(\b[A-Za-z]{4}\d{6}[A-Za-z]{6}[A-Za-z0-9]\d\b)", 0.3},
     },
     nullptr,
     {"curp"}},
    {"TwNationalIdRecognizer",
     "TW_NATIONAL_ID",
     {
         {"TW National ID", R"(\b[A-Za-z][0-9]{9}\b)", 0.3},
     },
     check_tw_national_id,
     {"身分證", "national id", "id number", "統一證號"}},
    {"CzBirthNumberRecognizer",
     "CZ_BIRTH_NUMBER",
     {
         {"Rodné číslo", R"(\b\d{6}/?\d{3,4}\b)", 0.1},
     },
     check_cz_birth_number,
     {"rodné číslo", "rc", "birth number"}},
    {"CaPostalCodeRecognizer",
     "CA_POSTAL_CODE",
     {
         {"CA Postal Code", R"((?i)\b[ABCEGHJ-NPR-TVXY]\d[ABCEGHJ-NPR-TV-Z] ?\d[ABCEGHJ-NPR-TV-Z]\d\b)", 0.4},
     },
     nullptr,
     {"postal code", "postcode", "zip", "mailing", "shipping", "code postal", "adresse", "courrier", "livraison"}},
    {"ZaCompanyRegistrationRecognizer",
     "ZA_COMPANY_REGISTRATION",
     {
         {"ZA Company Reg", R"(\b(?:19|20)\d{2}/\d{6}/\d{2}\b)", 0.4},
     },
     nullptr,
     {"cipc", "company registration", "registration number", "close corporation"}},
    {"ZaVatRecognizer",
     "ZA_VAT_NUMBER",
     {
         {"ZA VAT", R"(\b4\d{9}\b)", 0.1},
     },
     nullptr,
     {"vat", "vat number", "sars", "tax"}},
  };
  // Every caller gets the same instance by reference, with the same rows in the same order.
  // Because the pointer is to const, no caller can change the rows after they are built.
  return *rows;
}

// Each call returns new recognizer objects, and the caller owns them. default_recognizers appends
// them after the general recognizers and before the phone recognizer, so this block keeps its
// place between those two in the full registry.
std::vector<std::unique_ptr<Recognizer>> country_recognizers() {
  // The shared static rows are passed by reference, not copied. Per the header, the result follows
  // the table's order, so the first row becomes the first recognizer.
  return build_recognizers(country_recognizer_rows());
}

}  // namespace maradune::analyzer
