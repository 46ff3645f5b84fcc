/*
 * Checks the default AnalyzerEngine registry against a hand-kept table: recognizer order and
 * names, and for each pattern recognizer its entity type, whether it has a validator, its context
 * word count, and how each pattern behaves on a full match and a near miss.
 * expected_pattern_recognizers builds the table once, and the tests read it by index, so its row
 * order must follow the registry order exactly. Further tests require distinct names, entity types
 * and pattern names, lower-case context words, and one sorted entity list for any language. The
 * last test builds and destroys engines in overlapping order and expects the same detections each
 * time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "maradune/analyzer/analyzer_engine.h"
#include "pattern_recognizer.h"

namespace maradune::analyzer {
namespace {

// A pattern by what it does: a text it matches whole and a near miss in
// which it finds nothing.
struct ExpectedPattern {
  // The pattern's find on this text must return exactly the span from 0 to its full length, so a
  // match that starts late or stops short fails.
  const char* matches;
  // find must return nullopt here, so a match on any part of this text counts as a failure.
  const char* misses;
  // Compared with exact double equality against the pattern's base score.
  double score;
};

// One row per pattern recognizer, holding only what the tests can observe; the context field is a
// count, and the words themselves are checked only for case in a later test.
struct ExpectedRecognizer {
  const char* name;
  const char* entity_type;
  // Compared with whether validator() holds a value.
  bool has_check;
  size_t context_words;
  // Listed in the recognizer's own pattern order; the row must have exactly as many entries as the
  // recognizer has patterns.
  std::vector<ExpectedPattern> patterns;
};

// The pattern recognizers of the default registry, in registry order.
const std::vector<ExpectedRecognizer>& expected_pattern_recognizers() {
  // Built on the first call and never deleted, so every test reads the same table and no
  // destructor runs at exit.
  static const auto* rows = new std::vector<ExpectedRecognizer>{
      {"CreditCardRecognizer", "CREDIT_CARD", true, 11,
       {{"4111 1111 1111 1111", "2111 1111 1111 1111", 0.3}}},
      {"CryptoRecognizer", "CRYPTO", true, 9,
       {{"1A1zP1eP5QGefi2DMPTfTL5SLmv7DivfNa", "1A1zP1eP5QGefi2DMPTfTL5SLmv7Div0Na", 0.5},
        {"0x52908400098527886E0F7030069857D2E4169EE7", "0x52908400098527886E0F7030069857D2E4169EE", 0.5},
        {"bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdq", "bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdb", 0.5}}},
      {"EmailRecognizer", "EMAIL_ADDRESS", false, 3,
       {{"jane.doe@example.com", "jane.doe@example", 0.5}}},
      {"IbanRecognizer", "IBAN_CODE", true, 5,
       {{"gb82 west 1234 5698 7654 32", "GBX2 WEST 1234 5698 7654 32", 0.3}}},
      {"IpRecognizer", "IP_ADDRESS", false, 4,
       {{"192.168.14.7", "192.168.14", 0.6},
        {"2001:0db8:85a3:0000:0000:8a2e:0370:7334", "2001:db8::8a2e:370:7334", 0.6}}},
      {"MacRecognizer", "MAC_ADDRESS", false, 2,
       {{"00:1A:2B:3C:4D:5E", "00:1A:2B:3C:4D", 0.7}}},
      {"UrlRecognizer", "URL", false, 4,
       {{"https://example.com/a?b=c", "ftp://example.com", 0.6}}},
      {"DateRecognizer", "DATE_TIME", false, 5,
       {{"18.03.24", "18/03", 0.6},
        {"2024-03-18", "18/03/2024", 0.6}}},
      {"ImeiRecognizer", "IMEI", true, 6,
       {{"49-015420-323751-8", "49-015420-323751", 0.5}}},
      {"VinRecognizer", "VIN", true, 6,
       {{"1M8GDM9AXKP042788", "1M8GDM9AXKP04278I", 0.5}}},
      {"UsSsnRecognizer", "US_SSN", true, 5,
       {{"078-05-1120", "078-05-112", 0.4}}},
      {"NhsRecognizer", "UK_NHS", true, 4,
       {{"943 476 5919", "943 476 591", 0.3}}},
      {"UkNinoRecognizer", "UK_NINO", false, 4,
       {{"AB 12 34 56 C", "ab 12 34 56 c", 0.4}}},
      {"EsNifRecognizer", "ES_NIF", true, 4,
       {{"12345678Z", "12345678U", 0.3}}},
      {"EsNieRecognizer", "ES_NIE", true, 3,
       {{"x1234567l", "A1234567L", 0.3}}},
      {"PlPeselRecognizer", "PL_PESEL", true, 1,
       {{"44051401359", "4405140135", 0.1}}},
      {"SgNricRecognizer", "SG_NRIC_FIN", true, 3,
       {{"S1234567D", "M1234567D", 0.3}}},
      {"SgUenRecognizer", "SG_UEN", false, 3,
       {{"53012345D", "5301234D", 0.3}}},
      {"AuAbnRecognizer", "AU_ABN", true, 4,
       {{"51 824 753 556", "51 824 753 55", 0.1}}},
      {"AuTfnRecognizer", "AU_TFN", true, 4,
       {{"123 456 782", "123 456 78", 0.1}}},
      {"AuAcnRecognizer", "AU_ACN", true, 3,
       {{"004085616", "004 085 61", 0.1}}},
      {"AuMedicareRecognizer", "AU_MEDICARE", true, 1,
       {{"2123 45670 1", "7123 45670 1", 0.1}}},
      {"InAadhaarRecognizer", "IN_AADHAAR", true, 3,
       {{"2341 2345 6783", "1341 2345 6783", 0.1}}},
      {"InPanRecognizer", "IN_PAN", false, 3,
       {{"ABCDE1234F", "ABCD1234F", 0.3}}},
      {"InVoterRecognizer", "IN_VOTER", false, 3,
       {{"ABC1234567", "AB1234567", 0.3}}},
      {"InPassportRecognizer", "IN_PASSPORT", false, 1,
       {{"J8369854", "J836985", 0.3}}},
      {"InVehicleRegistrationRecognizer", "IN_VEHICLE_REGISTRATION", false, 4,
       {{"MH12AB1234", "MH12ABC1234", 0.3}}},
      {"ItFiscalCodeRecognizer", "IT_FISCAL_CODE", false, 4,
       {{"RSSMRA85T10A562S", "RSSMRA85T10A56S", 0.3}}},
      {"ItVatRecognizer", "IT_VAT_CODE", true, 3,
       {{"07643520567", "0764352056", 0.1}}},
      {"ItDriverLicenseRecognizer", "IT_DRIVER_LICENSE", false, 4,
       {{"UA1234567X", "U1234567X", 0.3}}},
      {"FiHetuRecognizer", "FI_PERSONAL_IDENTITY_CODE", true, 3,
       {{"131052-308t", "131052a308T", 0.3}}},
      {"CaSinRecognizer", "CA_SIN", true, 3,
       {{"046 454 286", "046 454 28", 0.1}}},
      {"UsItinRecognizer", "US_ITIN", false, 4,
       {{"912-70-1234", "812-70-1234", 0.3}}},
      {"UsPassportRecognizer", "US_PASSPORT", false, 3,
       {{"123456789", "12345678", 0.05}}},
      {"UsDriverLicenseRecognizer", "US_DRIVER_LICENSE", false, 4,
       {{"D1234567", "D12345", 0.3}}},
      {"UsBankRecognizer", "US_BANK_NUMBER", false, 6,
       {{"12345678", "1234567", 0.05}}},
      {"BrCpfRecognizer", "BR_CPF", true, 1,
       {{"111.444.777-35", "111.444.777-3", 0.1}}},
      {"BrCnpjRecognizer", "BR_CNPJ", true, 1,
       {{"11.222.333/0001-81", "11.222.333/0001-8", 0.1}}},
      {"NlBsnRecognizer", "NL_BSN", true, 2,
       {{"111222333", "11122233", 0.1}}},
      {"TrTcknRecognizer", "TR_TCKN", true, 3,
       {{"10000000146", "01000000146", 0.1}}},
      {"BeNrnRecognizer", "BE_NRN", true, 3,
       {{"85.07.30-033.28", "85.07.30-033.2", 0.1}}},
      {"PtNifRecognizer", "PT_NIF", true, 2,
       {{"123456789", "1234567890", 0.1}}},
      {"CnRicRecognizer", "CN_RIC", true, 2,
       {{"11010519491231002X", "11010519491231002Y", 0.1}}},
      {"RuSnilsRecognizer", "RU_SNILS", true, 2,
       {{"112-233-445 95", "112-233-445 9", 0.1}}},
      {"DeTaxRecognizer", "DE_TAX_ID", true, 3,
       {{"86095742719", "860957427190", 0.05}}},
      {"SePnrRecognizer", "SE_PERSONNUMMER", true, 1,
       {{"811218-9876", "811218-987", 0.1}}},
      {"ZaIdRecognizer", "ZA_ID", true, 2,
       {{"8001015009087", "800101500908", 0.1}}},
      {"KrRrnRecognizer", "KR_RRN", true, 2,
       {{"800101-1000040", "800101-100004", 0.1}}},
      {"JpMyNumberRecognizer", "JP_MYNUMBER", false, 3,
       {{"1234 5678 9012", "1234 5678 901", 0.1}}},
      {"MxRfcRecognizer", "MX_RFC", false, 1,
       {{"GODE561231GR8", "GOD561231GR8", 0.3}}},
      {"MxCurpRecognizer", "MX_CURP", false, 1,
       {{"GODE561231HDFRRN09", "GODE561231HDFRR109", 0.3}}},
      {"TwNationalIdRecognizer", "TW_NATIONAL_ID", true, 4,
       {{"A123456789", "AB23456789", 0.3}}},
      {"CzBirthNumberRecognizer", "CZ_BIRTH_NUMBER", true, 3,
       {{"736028/5163", "736028/51", 0.1}}},
      {"CaPostalCodeRecognizer", "CA_POSTAL_CODE", false, 9,
       {{"k1a 0b1", "D1A 0B1", 0.4}}},
      {"ZaCompanyRegistrationRecognizer", "ZA_COMPANY_REGISTRATION", false, 4,
       {{"2015/123456/07", "1815/123456/07", 0.4}}},
      {"ZaVatRecognizer", "ZA_VAT_NUMBER", false, 4,
       {{"4339712387", "5339712387", 0.1}}},
  };
  return *rows;
}

// The registry is the 56 table rows followed by PhoneRecognizer and NerRecognizer, so 58 names in
// this exact order.
TEST(DefaultEngineTest, RegistryOrder) {
  AnalyzerEngine engine;
  std::vector<std::string> expected;
  for (const ExpectedRecognizer& r : expected_pattern_recognizers()) expected.push_back(r.name);
  expected.push_back("PhoneRecognizer");
  expected.push_back("NerRecognizer");

  std::vector<std::string> names;
  for (const auto& r : engine.recognizers()) names.push_back(r->name());
  EXPECT_EQ(names, expected);
  // Pins the table size, so adding a row also forces the pattern and unchecked counts in the next
  // test to be revisited.
  ASSERT_EQ(expected_pattern_recognizers().size(), 56u);
}

// Pairs table row i with registry entry i; the ASSERT_LT stops the loop before it indexes past the
// registry.
TEST(DefaultEngineTest, PatternRecognizersMatchTheirTable) {
  AnalyzerEngine engine;
  size_t patterns = 0, without_check = 0;
  for (size_t i = 0; i < expected_pattern_recognizers().size(); ++i) {
    const ExpectedRecognizer& want = expected_pattern_recognizers()[i];
    ASSERT_LT(i, engine.recognizers().size());
    // The cast yields null when the entry at this index is not a PatternRecognizer, and the ASSERT
    // then ends the test instead of dereferencing it.
    const auto* r = dynamic_cast<const PatternRecognizer*>(engine.recognizers()[i].get());
    ASSERT_NE(r, nullptr) << want.name;
    // Adds the recognizer name to every failure reported later in this iteration.
    SCOPED_TRACE(want.name);
    EXPECT_EQ(r->name(), want.name);
    // Each recognizer reports "en", but it also claims every language, which is why
    // SupportedEntities expects the same list for "de".
    EXPECT_EQ(r->language(), "en");
    EXPECT_TRUE(r->applies_to_all_languages());
    EXPECT_EQ(r->entity_type(), want.entity_type);
    EXPECT_EQ(r->supported_entities(), std::vector<std::string>{want.entity_type});
    EXPECT_EQ(r->validator().has_value(), want.has_check);
    EXPECT_EQ(r->context().size(), want.context_words);
    // No default recognizer uses a word list; 1.0 is the score those empty lists carry.
    EXPECT_TRUE(r->word_list().empty());
    EXPECT_EQ(r->word_list_score(), 1.0);
    ASSERT_EQ(r->patterns().size(), want.patterns.size());
    for (size_t p = 0; p < want.patterns.size(); ++p) {
      const Pattern& pattern = r->patterns()[p];
      EXPECT_TRUE(pattern.regex().ok()) << pattern.name() << ": " << pattern.regex().error();
      const std::string_view sample = want.patterns[p].matches;
      // For example "078-05-1120" must come back as {0, 11}: the SSN pattern has to cover all
      // eleven bytes, not just a digit group inside them.
      EXPECT_EQ(pattern.regex().find(sample), (Regex::Match{0, sample.size()}))
          << pattern.name() << " on " << sample;
      EXPECT_EQ(pattern.regex().find(want.patterns[p].misses), std::nullopt)
          << pattern.name() << " on " << want.patterns[p].misses;
      // The table literals must be bit-equal to the registry's scores.
      EXPECT_EQ(pattern.score(), want.patterns[p].score) << pattern.name();
    }
    patterns += r->patterns().size();
    if (!want.has_check) ++without_check;
  }
  // 56 recognizers, with two extra patterns for crypto and one each for IP and date, give 56 + 2 +
  // 1 + 1 = 60.
  EXPECT_EQ(patterns, 60u);
  EXPECT_EQ(without_check, 23u);  // 5 general, 18 country
}

// Pattern names and entity types come only from pattern recognizers; the phone and NER entries
// contribute names only.
TEST(DefaultEngineTest, NamesAndTypesAreDistinctAndContextWordsLowerCase) {
  AnalyzerEngine engine;
  std::vector<std::string> names, types, pattern_names;
  for (const auto& r : engine.recognizers()) {
    names.push_back(r->name());
    const auto* p = dynamic_cast<const PatternRecognizer*>(r.get());
    if (p == nullptr) continue;
    types.push_back(p->entity_type());
    for (const Pattern& pattern : p->patterns()) pattern_names.push_back(pattern.name());
    for (const std::string& word : p->context()) {
      // Checks bytes in the ASCII A–Z range only, so letters from other scripts in a context word
      // are never flagged.
      for (char c : word) EXPECT_FALSE(c >= 'A' && c <= 'Z') << p->name() << ": " << word;
    }
  }
  // After sorting, equal strings sit next to each other, so adjacent_find reaches end only when a
  // list has no duplicates.
  for (auto* list : {&names, &types, &pattern_names}) {
    std::sort(list->begin(), list->end());
    EXPECT_EQ(std::adjacent_find(list->begin(), list->end()), list->end());
  }
}

// The engine must return these types in exactly this sorted order, since the vectors are compared
// element by element; besides the table's 56 types it adds LOCATION, NRP, ORGANIZATION, PERSON and
// PHONE_NUMBER.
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
  // An empty language code gets the full list as well.
  EXPECT_EQ(engine.supported_entities(""), expected);
}

TEST(DefaultEngineTest, EnginesOutliveEachOther) {
  // Engines share compiled programs but nothing else: destroying the
  // engine that compiled them first leaves later engines matching as before.
  const std::string text =
      "Mail a@b.org, card 4111 1111 1111 1111, PESEL 44051401359, IT VAT 07643520567, "
      "BSN 111222333, TFN 123 456 782, IBAN GB82 WEST 1234 5698 7654 32.";
  using Found = std::tuple<std::string, size_t, size_t, double>;
  // Reduces each detection to type, byte offsets and score, so engines can be compared by value.
  const auto found = [&](const AnalyzerEngine& engine) {
    std::vector<Found> out;
    // Default options with no context words.
    for (const Detection& d : engine.analyze(text, "en", {})) {
      out.emplace_back(d.entity_type, d.start, d.end, d.score);
    }
    return out;
  };
  auto first = std::make_unique<AnalyzerEngine>();
  const std::vector<Found> expected = found(*first);
  // Seven detections make sure the later comparisons are not between two empty results.
  ASSERT_EQ(expected.size(), 7u);
  auto second = std::make_unique<AnalyzerEngine>();
  // The first engine is destroyed while the second is still alive, before the second ever
  // analyzes.
  first.reset();
  EXPECT_EQ(found(*second), expected);
  // A third engine is built while the second still exists, and the second is then destroyed before
  // the third runs.
  AnalyzerEngine third;
  second.reset();
  EXPECT_EQ(found(third), expected);
}

}  // namespace
}  // namespace maradune::analyzer
