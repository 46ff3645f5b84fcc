#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "maradune/analyzer/analyzer_engine.h"

namespace maradune::analyzer {
namespace {

// (entity type, matched text, score) of one final detection.
using Found = std::tuple<std::string, std::string, double>;
using Results = std::vector<Found>;

// One default engine for all cases: building it compiles every pattern.
const AnalyzerEngine& engine() {
  static const AnalyzerEngine* engine = new AnalyzerEngine();
  return *engine;
}

// The final detections of `text` for every supported type except phone
// numbers: many of these digit runs are valid phone numbers too, and
// these cases are about the pattern recognizers' own ties.
Results analyze(std::string_view text, std::vector<std::string> context = {}) {
  AnalyzeOptions options;
  options.context = std::move(context);
  std::vector<std::string> types;
  for (std::string& type : engine().supported_entities("en")) {
    if (type != "PHONE_NUMBER") types.push_back(std::move(type));
  }
  options.entities = std::move(types);
  Results out;
  for (const Detection& d : engine().analyze(text, "en", options)) {
    out.emplace_back(d.entity_type, std::string(text.substr(d.start, d.end - d.start)), d.score);
  }
  return out;
}

struct Case {
  const char* text;
  Results expected;
};

TEST(CountryRecognizersTest, RegistryOrderSettlesTiesOnBareDigits) {
  // Each run stands alone, so every candidate covers the same span; the
  // winner has the highest score and, among equal scores, the earliest row.
  const Case cases[] = {
      // Nine digits: SSN (0.4 unless forbidden), ITIN (0.3, first digit 9),
      // US passport and bank (0.05), Czech birth number (0.1, never checked
      // for nine digits) and the checked rows TFN, ACN, SIN, BSN, PT NIF.
      {"000000000", {{"AU_TFN", "000000000", 1.0}}},        // TFN ACN SIN BSN PT all valid
      {"392655486", {{"AU_TFN", "392655486", 1.0}}},        // TFN SIN valid
      {"097402358", {{"AU_ACN", "097402358", 1.0}}},        // ACN SIN valid
      {"375293875", {{"CA_SIN", "375293875", 1.0}}},        // SIN BSN valid
      {"284280550", {{"NL_BSN", "284280550", 1.0}}},        // BSN PT valid
      {"575398922", {{"PT_NIF", "575398922", 1.0}}},        // PT valid only
      {"161973069", {{"US_SSN", "161973069", 0.4}}},        // no check passes
      {"921773490", {{"US_ITIN", "921773490", 0.3}}},       // SSN refuses area 9xx
      {"449008934", {{"CZ_BIRTH_NUMBER", "449008934", 0.1}}},  // SSN refuses group 00
      // Ten digits: NHS, Medicare, Swedish and Czech numbers, ZA VAT, bank.
      {"8118165094", {{"UK_NHS", "8118165094", 1.0}}},           // NHS SE valid
      {"3239624475", {{"AU_MEDICARE", "3239624475", 1.0}}},      // Medicare SE valid
      {"3432506891", {{"SE_PERSONNUMMER", "3432506891", 1.0}}},  // SE CZ valid
      {"4339712387", {{"ZA_VAT_NUMBER", "4339712387", 0.1}}},    // no check passes
      // Eleven digits.
      {"10000000146", {{"PL_PESEL", "10000000146", 1.0}}},     // PESEL TCKN valid
      {"17699702251", {{"AU_ABN", "17699702251", 1.0}}},       // ABN DE valid
      {"24638975789", {{"IT_VAT_CODE", "24638975789", 1.0}}},  // IT VAT DE valid
      {"99050534171", {{"BR_CPF", "99050534171", 1.0}}},       // CPF NRN valid
      {"80133547057", {{"BE_NRN", "80133547057", 1.0}}},       // NRN SNILS valid
      {"99526335200", {{"DE_TAX_ID", "99526335200", 1.0}}},    // DE valid only
      // Thirteen digits.
      {"7025434193645", {{"ZA_ID", "7025434193645", 1.0}}},   // ZA KR valid
      {"8001011234560", {{"KR_RRN", "8001011234560", 1.0}}},  // KR valid only
  };
  for (const Case& c : cases) EXPECT_EQ(analyze(c.text), c.expected) << c.text;
}

TEST(CountryRecognizersTest, AadhaarCheckDecidesBetweenAadhaarAndMyNumber) {
  // Twelve grouped digits are both candidates; only a number that passes
  // the Verhoeff check (as an independent implementation computes it) is
  // an Aadhaar number. These two turn on a once-mistyped table row.
  EXPECT_EQ(analyze("Ref 7109 9366 6748."), (Results{{"IN_AADHAAR", "7109 9366 6748", 1.0}}));
  EXPECT_EQ(analyze("Ref 6207 5566 7822."), (Results{{"JP_MYNUMBER", "6207 5566 7822", 0.1}}));
}

TEST(CountryRecognizersTest, ContextCanCreateATie) {
  // "passport" lifts the US passport row from 0.05 to the floor 0.4, level
  // with the unchecked SSN: the earlier row keeps the span.
  EXPECT_EQ(analyze("Passport 161973069"), (Results{{"US_SSN", "161973069", 0.4}}));
  // With a failing SSN check the raised passport row wins over Czech 0.1.
  EXPECT_EQ(analyze("Passport 449008934"), (Results{{"US_PASSPORT", "449008934", 0.4}}));
  EXPECT_EQ(analyze("Account 449008934"), (Results{{"US_BANK_NUMBER", "449008934", 0.4}}));
}

TEST(CountryRecognizersTest, FullwidthDigits) {
  // \d takes fullwidth digits, but every check reads ASCII digits only and
  // refuses them (the Czech check too: it sees no digit at all). The two
  // unchecked rows tie at 0.05 and the earlier one stays.
  const std::string nine = "\uFF11\uFF12\uFF13\uFF14\uFF15\uFF16\uFF17\uFF18\uFF19";
  EXPECT_EQ(analyze(nine), (Results{{"US_PASSPORT", nine, 0.05}}));
  EXPECT_EQ(analyze("Passport " + nine), (Results{{"US_PASSPORT", nine, 0.4}}));
  // [0-9] is ASCII only: a letter and nine fullwidth digits are a driver's
  // licence candidate but no Taiwanese ID candidate.
  EXPECT_EQ(analyze("A" + nine), (Results{{"US_DRIVER_LICENSE", "A" + nine, 0.3}}));
}

TEST(CountryRecognizersTest, WordBoundariesNextToOtherScripts) {
  const std::string ric = "11010519491231002X";
  EXPECT_EQ(analyze("身份证号码" + ric), Results{});
  EXPECT_EQ(analyze("身份证号码 " + ric), (Results{{"CN_RIC", ric, 1.0}}));
  EXPECT_EQ(analyze("身份证号码：" + ric), (Results{{"CN_RIC", ric, 1.0}}));
  EXPECT_EQ(analyze("身份证号码:" + ric), (Results{{"CN_RIC", ric, 1.0}}));
  EXPECT_EQ(analyze("身份证号码 11010519491231002x"), (Results{{"CN_RIC", "11010519491231002x", 1.0}}));

  EXPECT_EQ(analyze("주민등록번호800101-1234560"), Results{});
  EXPECT_EQ(analyze("주민등록번호 800101-1234560"), (Results{{"KR_RRN", "800101-1234560", 1.0}}));

  EXPECT_EQ(analyze("СНИЛС112-233-445 95"), Results{});
  EXPECT_EQ(analyze("СНИЛС 112-233-445 95"), (Results{{"RU_SNILS", "112-233-445 95", 1.0}}));
}

TEST(CountryRecognizersTest, ContextWordsInOtherScripts) {
  // A context word counts only as a whole token.
  EXPECT_EQ(analyze("個人番号：1234 5678 9012"), (Results{{"JP_MYNUMBER", "1234 5678 9012", 0.1 + 0.35}}));
  EXPECT_EQ(analyze("個人番号は 1234 5678 9012"), (Results{{"JP_MYNUMBER", "1234 5678 9012", 0.1}}));
  // A word with a blank never equals a token, only a request word.
  EXPECT_EQ(analyze("Postal code K1A 0B1"), (Results{{"CA_POSTAL_CODE", "K1A 0B1", 0.4}}));
  EXPECT_EQ(analyze("Postal code K1A 0B1", {"Postal Code"}),
            (Results{{"CA_POSTAL_CODE", "K1A 0B1", 0.4 + 0.35}}));
}

TEST(CountryRecognizersTest, LetterCaseAndShape) {
  const Case cases[] = {
      // NINO: upper case only, blanks optional.
      {"National insurance: AB 12 34 56 C", {{"UK_NINO", "AB 12 34 56 C", 0.4 + 0.35}}},
      {"Ref AB123456C", {{"UK_NINO", "AB123456C", 0.4}}},
      {"Ref ab123456c", {}},
      {"Ref Ab123456C", {}},
      // Canadian postal code: either case, one optional blank, no D F I O Q U.
      {"Mailing address: k1a 0b1", {{"CA_POSTAL_CODE", "k1a 0b1", 0.4 + 0.35}}},
      {"Ship to K1A0B1", {{"CA_POSTAL_CODE", "K1A0B1", 0.4}}},
      {"Ship to D1A 0B1", {}},
      {"Ship to K1A  0B1", {}},
      // ZA company registration: the year begins with 19 or 20.
      {"CIPC 2015/123456/07", {{"ZA_COMPANY_REGISTRATION", "2015/123456/07", 0.4 + 0.35}}},
      {"Reg 1999/000001/23", {{"ZA_COMPANY_REGISTRATION", "1999/000001/23", 0.4}}},
      {"Reg 1815/123456/07", {}},
      {"Reg 2015/123456/7", {}},
      // HETU: the century sign is upper case; the check accepts only + - A.
      {"Hetu 131052-308t", {{"FI_PERSONAL_IDENTITY_CODE", "131052-308t", 1.0}}},
      {"Hetu 131052a308T", {}},
      {"Hetu 131052B308T", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(analyze(c.text), c.expected) << c.text;
}

TEST(CountryRecognizersTest, SeveralIdentifiersInOneSentence) {
  const Case cases[] = {
      {"Titular: DNI 12345678Z, NIE X1234567L.",
       {{"ES_NIF", "12345678Z", 1.0}, {"ES_NIE", "X1234567L", 1.0}}},
      // The ACN's blanks leave out the nine-digit rows without them.
      {"ABN 51 824 753 556 and ACN 004 085 616; Medicare 2123 45670 1.",
       {{"AU_ABN", "51 824 753 556", 1.0},
        {"AU_ACN", "004 085 616", 1.0},
        {"AU_MEDICARE", "2123 45670 1", 1.0}}},
      {"CPF 111.444.777-35 e CNPJ 11.222.333/0001-81.",
       {{"BR_CPF", "111.444.777-35", 1.0}, {"BR_CNPJ", "11.222.333/0001-81", 1.0}}},
      {"Henkilötunnus 131052-308T, personnummer 811228-9874.",
       {{"FI_PERSONAL_IDENTITY_CODE", "131052-308T", 1.0}, {"SE_PERSONNUMMER", "811228-9874", 1.0}}},
      {"NRIC S1234567D, Aadhaar 2345 6789 0124, 身分證 A123456789.",
       {{"SG_NRIC_FIN", "S1234567D", 1.0},
        {"IN_AADHAAR", "2345 6789 0124", 1.0},
        {"TW_NATIONAL_ID", "A123456789", 1.0}}},
      {"NHS 943 476 5919, NI AB123456C.",
       {{"UK_NHS", "943 476 5919", 1.0}, {"UK_NINO", "AB123456C", 0.4 + 0.35}}},
      {"ID 8001015009087, VAT 4339712387, CIPC 2015/123456/07.",
       {{"ZA_ID", "8001015009087", 1.0},
        {"ZA_VAT_NUMBER", "4339712387", 0.1 + 0.35},
        {"ZA_COMPANY_REGISTRATION", "2015/123456/07", 0.4 + 0.35}}},
      {"Steuer-ID 86095742719, SNILS 112-233-445 95, BSN 284280550.",
       {{"DE_TAX_ID", "86095742719", 1.0},
        {"RU_SNILS", "112-233-445 95", 1.0},
        {"NL_BSN", "284280550", 1.0}}},
      // A valid Turkish number that is also a valid PESEL is reported as the
      // earlier row, whatever the context.
      {"TC kimlik no 10000000146", {{"PL_PESEL", "10000000146", 1.0}}},
  };
  for (const Case& c : cases) EXPECT_EQ(analyze(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace maradune::analyzer
