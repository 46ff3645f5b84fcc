#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "maradune/analyzer/analyzer_engine.h"
#include "maradune/analyzer/pattern_recognizer.h"

namespace maradune::analyzer {
namespace {

struct ExpectedPattern {
  size_t bytes;  // length of the expression's source text
  double score;
};

struct ExpectedRecognizer {
  const char* name;
  const char* entity_type;
  bool has_check;
  size_t context_words;
  std::vector<ExpectedPattern> patterns;
};

// The pattern recognizers of the default registry, in registry order.
const std::vector<ExpectedRecognizer>& expected_pattern_recognizers() {
  static const auto* rows = new std::vector<ExpectedRecognizer>{
      {"CreditCardRecognizer", "CREDIT_CARD", true, 11, {{97, 0.3}}},
      {"CryptoRecognizer", "CRYPTO", true, 9, {{37, 0.5}, {24, 0.5}, {38, 0.5}}},
      {"EmailRecognizer", "EMAIL_ADDRESS", false, 3, {{52, 0.5}}},
      {"IbanRecognizer", "IBAN_CODE", true, 5, {{44, 0.3}}},
      {"IpRecognizer", "IP_ADDRESS", false, 4, {{75, 0.6}, {44, 0.6}}},
      {"MacRecognizer", "MAC_ADDRESS", false, 2, {{43, 0.7}}},
      {"UrlRecognizer", "URL", false, 4, {{57, 0.6}}},
      {"DateRecognizer", "DATE_TIME", false, 5, {{37, 0.6}, {21, 0.6}}},
      {"ImeiRecognizer", "IMEI", true, 6, {{39, 0.5}}},
      {"VinRecognizer", "VIN", true, 6, {{23, 0.5}}},
      {"UsSsnRecognizer", "US_SSN", true, 5, {{40, 0.4}}},
      {"NhsRecognizer", "UK_NHS", true, 4, {{29, 0.3}}},
      {"UkNinoRecognizer", "UK_NINO", false, 4, {{67, 0.4}}},
      {"EsNifRecognizer", "ES_NIF", true, 4, {{35, 0.3}}},
      {"EsNieRecognizer", "ES_NIE", true, 3, {{25, 0.3}}},
      {"PlPeselRecognizer", "PL_PESEL", true, 1, {{10, 0.1}}},
      {"SgNricRecognizer", "SG_NRIC_FIN", true, 3, {{27, 0.3}}},
      {"SgUenRecognizer", "SG_UEN", false, 3, {{19, 0.3}}},
      {"AuAbnRecognizer", "AU_ABN", true, 4, {{30, 0.1}}},
      {"AuTfnRecognizer", "AU_TFN", true, 4, {{23, 0.1}}},
      {"AuAcnRecognizer", "AU_ACN", true, 3, {{23, 0.1}}},
      {"AuMedicareRecognizer", "AU_MEDICARE", true, 1, {{25, 0.1}}},
      {"InAadhaarRecognizer", "IN_AADHAAR", true, 3, {{28, 0.1}}},
      {"InPanRecognizer", "IN_PAN", false, 3, {{28, 0.3}}},
      {"InVoterRecognizer", "IN_VOTER", false, 3, {{20, 0.3}}},
      {"InPassportRecognizer", "IN_PASSPORT", false, 1, {{17, 0.3}}},
      {"InVehicleRegistrationRecognizer", "IN_VEHICLE_REGISTRATION", false, 4, {{38, 0.3}}},
      {"ItFiscalCodeRecognizer", "IT_FISCAL_CODE", false, 4, {{54, 0.3}}},
      {"ItVatRecognizer", "IT_VAT_CODE", true, 3, {{10, 0.1}}},
      {"ItDriverLicenseRecognizer", "IT_DRIVER_LICENSE", false, 4, {{28, 0.3}}},
      {"FiHetuRecognizer", "FI_PERSONAL_IDENTITY_CODE", true, 3, {{40, 0.3}}},
      {"CaSinRecognizer", "CA_SIN", true, 3, {{23, 0.1}}},
      {"UsItinRecognizer", "US_ITIN", false, 4, {{30, 0.3}}},
      {"UsPassportRecognizer", "US_PASSPORT", false, 3, {{9, 0.05}}},
      {"UsDriverLicenseRecognizer", "US_DRIVER_LICENSE", false, 4, {{20, 0.3}}},
      {"UsBankRecognizer", "US_BANK_NUMBER", false, 6, {{12, 0.05}}},
      {"BrCpfRecognizer", "BR_CPF", true, 1, {{32, 0.1}}},
      {"BrCnpjRecognizer", "BR_CNPJ", true, 1, {{39, 0.1}}},
      {"NlBsnRecognizer", "NL_BSN", true, 2, {{9, 0.1}}},
      {"TrTcknRecognizer", "TR_TCKN", true, 3, {{15, 0.1}}},
      {"BeNrnRecognizer", "BE_NRN", true, 3, {{40, 0.1}}},
      {"PtNifRecognizer", "PT_NIF", true, 2, {{9, 0.1}}},
      {"CnRicRecognizer", "CN_RIC", true, 2, {{16, 0.1}}},
      {"RuSnilsRecognizer", "RU_SNILS", true, 2, {{30, 0.1}}},
      {"DeTaxRecognizer", "DE_TAX_ID", true, 3, {{10, 0.05}}},
      {"SePnrRecognizer", "SE_PERSONNUMMER", true, 1, {{19, 0.1}}},
      {"ZaIdRecognizer", "ZA_ID", true, 2, {{10, 0.1}}},
      {"KrRrnRecognizer", "KR_RRN", true, 2, {{16, 0.1}}},
      {"JpMyNumberRecognizer", "JP_MYNUMBER", false, 3, {{23, 0.1}}},
      {"MxRfcRecognizer", "MX_RFC", false, 1, {{34, 0.3}}},
      {"MxCurpRecognizer", "MX_CURP", false, 1, {{44, 0.3}}},
      {"TwNationalIdRecognizer", "TW_NATIONAL_ID", true, 4, {{20, 0.3}}},
      {"CzBirthNumberRecognizer", "CZ_BIRTH_NUMBER", true, 3, {{18, 0.1}}},
      {"CaPostalCodeRecognizer", "CA_POSTAL_CODE", false, 9, {{70, 0.4}}},
      {"ZaCompanyRegistrationRecognizer", "ZA_COMPANY_REGISTRATION", false, 4, {{30, 0.4}}},
      {"ZaVatRecognizer", "ZA_VAT_NUMBER", false, 4, {{10, 0.1}}},
  };
  return *rows;
}

TEST(DefaultEngineTest, RegistryOrder) {
  AnalyzerEngine engine;
  std::vector<std::string> expected;
  for (const ExpectedRecognizer& r : expected_pattern_recognizers()) expected.push_back(r.name);
  expected.push_back("PhoneRecognizer");
  expected.push_back("NerRecognizer");

  std::vector<std::string> names;
  for (const auto& r : engine.recognizers) names.push_back(r->name());
  EXPECT_EQ(names, expected);
  ASSERT_EQ(expected_pattern_recognizers().size(), 56u);
}

TEST(DefaultEngineTest, PatternRecognizersMatchTheirTable) {
  AnalyzerEngine engine;
  size_t patterns = 0, without_check = 0;
  for (size_t i = 0; i < expected_pattern_recognizers().size(); ++i) {
    const ExpectedRecognizer& want = expected_pattern_recognizers()[i];
    ASSERT_LT(i, engine.recognizers.size());
    const auto* r = dynamic_cast<const PatternRecognizer*>(engine.recognizers[i].get());
    ASSERT_NE(r, nullptr) << want.name;
    SCOPED_TRACE(want.name);
    EXPECT_EQ(r->name(), want.name);
    EXPECT_EQ(r->language(), "en");
    EXPECT_TRUE(r->applies_to_all_languages());
    EXPECT_EQ(r->entity_type(), want.entity_type);
    EXPECT_EQ(r->supported_entities(), std::vector<std::string>{want.entity_type});
    EXPECT_EQ(r->validator().has_value(), want.has_check);
    EXPECT_EQ(r->context().size(), want.context_words);
    EXPECT_TRUE(r->word_list().empty());
    EXPECT_EQ(r->word_list_score(), 1.0);
    ASSERT_EQ(r->patterns().size(), want.patterns.size());
    for (size_t p = 0; p < want.patterns.size(); ++p) {
      const Pattern& pattern = r->patterns()[p];
      EXPECT_TRUE(pattern.regex().ok()) << pattern.name() << ": " << pattern.regex().error();
      EXPECT_EQ(pattern.regex().pattern().size(), want.patterns[p].bytes) << pattern.name();
      EXPECT_EQ(pattern.score(), want.patterns[p].score) << pattern.name();
    }
    patterns += r->patterns().size();
    if (!want.has_check) ++without_check;
  }
  EXPECT_EQ(patterns, 60u);
  EXPECT_EQ(without_check, 23u);  // 5 general, 18 country
}

TEST(DefaultEngineTest, NamesAndTypesAreDistinctAndContextWordsLowerCase) {
  AnalyzerEngine engine;
  std::vector<std::string> names, types, pattern_names;
  for (const auto& r : engine.recognizers) {
    names.push_back(r->name());
    const auto* p = dynamic_cast<const PatternRecognizer*>(r.get());
    if (p == nullptr) continue;
    types.push_back(p->entity_type());
    for (const Pattern& pattern : p->patterns()) pattern_names.push_back(pattern.name());
    for (const std::string& word : p->context()) {
      for (char c : word) EXPECT_FALSE(c >= 'A' && c <= 'Z') << p->name() << ": " << word;
    }
  }
  for (auto* list : {&names, &types, &pattern_names}) {
    std::sort(list->begin(), list->end());
    EXPECT_EQ(std::adjacent_find(list->begin(), list->end()), list->end());
  }
}

TEST(DefaultEngineTest, SupportedEntities) {
  const std::vector<std::string> expected = {
      "AU_ABN", "AU_ACN", "AU_MEDICARE", "AU_TFN", "BE_NRN", "BR_CNPJ", "BR_CPF", "CA_POSTAL_CODE",
      "CA_SIN", "CN_RIC", "CREDIT_CARD", "CRYPTO", "CZ_BIRTH_NUMBER", "DATE_TIME", "DE_TAX_ID",
      "EMAIL_ADDRESS", "ES_NIE", "ES_NIF", "FI_PERSONAL_IDENTITY_CODE", "IBAN_CODE", "IMEI",
      "IN_AADHAAR", "IN_PAN", "IN_PASSPORT", "IN_VEHICLE_REGISTRATION", "IN_VOTER", "IP_ADDRESS",
      "IT_DRIVER_LICENSE", "IT_FISCAL_CODE", "IT_VAT_CODE", "JP_MYNUMBER", "KR_RRN", "LOCATION",
      "MAC_ADDRESS", "MX_CURP", "MX_RFC", "NL_BSN", "NRP", "ORGANIZATION", "PERSON",
      "PHONE_NUMBER", "PL_PESEL", "PT_NIF", "RU_SNILS", "SE_PERSONNUMMER", "SG_NRIC_FIN", "SG_UEN", "TR_TCKN",
      "TW_NATIONAL_ID", "UK_NHS", "UK_NINO", "URL", "US_BANK_NUMBER", "US_DRIVER_LICENSE", "US_ITIN",
      "US_PASSPORT", "US_SSN", "VIN", "ZA_COMPANY_REGISTRATION", "ZA_ID", "ZA_VAT_NUMBER",
  };
  AnalyzerEngine engine;
  EXPECT_EQ(engine.supported_entities("en"), expected);
  // Every built-in recognizer serves every language.
  EXPECT_EQ(engine.supported_entities("de"), expected);
  EXPECT_EQ(engine.supported_entities(""), expected);
}

TEST(DefaultEngineTest, EnginesShareNothing) {
  auto first = std::make_unique<AnalyzerEngine>();
  AnalyzerEngine second;
  // Recognizers sharing an expression text still hold their own compiled copy.
  const auto& pesel = dynamic_cast<const PatternRecognizer&>(*second.recognizers[15]);
  const auto& it_vat = dynamic_cast<const PatternRecognizer&>(*second.recognizers[28]);
  EXPECT_EQ(pesel.patterns()[0].regex().pattern(), it_vat.patterns()[0].regex().pattern());
  EXPECT_NE(&pesel.patterns()[0].regex(), &it_vat.patterns()[0].regex());

  first.reset();
  AnalyzeOptions options;
  options.entities = std::vector<std::string>{"EMAIL_ADDRESS"};
  std::vector<Detection> found = second.analyze("write to a@b.org", "en", options);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].start, 9u);
  EXPECT_EQ(found[0].end, 16u);
}

}  // namespace
}  // namespace maradune::analyzer
