#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "maradune/analyzer/analyzer_engine.h"

namespace maradune::analyzer {
namespace {

// (entity type, matched text, score, pattern name) of one final detection.
using Found = std::tuple<std::string, std::string, double, std::string>;

// One default engine for all cases: building it compiles every pattern.
const AnalyzerEngine& engine() {
  static const AnalyzerEngine* engine = new AnalyzerEngine();
  return *engine;
}

// The final detections of `text`; all supported types when `type` is empty.
std::vector<Found> analyze(std::string_view text, const std::string& type = "") {
  AnalyzeOptions options;
  if (!type.empty()) options.entities = std::vector<std::string>{type};
  std::vector<Found> out;
  for (const Detection& d : engine().analyze(text, "en", options)) {
    std::string pattern;
    if (d.explanation && d.explanation->pattern_name) pattern = *d.explanation->pattern_name;
    out.emplace_back(d.entity_type, std::string(text.substr(d.start, d.end - d.start)), d.score,
                     pattern);
  }
  return out;
}

TEST(GeneralRecognizersTest, CreditCardNeedsTheLuhnSum) {
  const std::string card = "All Credit Cards (weak)";
  EXPECT_EQ(analyze("Pay with 4111-1111-1111-1111 today."),
            (std::vector<Found>{{"CREDIT_CARD", "4111-1111-1111-1111", 1.0, card}}));
  EXPECT_EQ(analyze("Pay with 4111 1111 1111 1111 today.", "CREDIT_CARD"),
            (std::vector<Found>{{"CREDIT_CARD", "4111 1111 1111 1111", 1.0, card}}));
  EXPECT_TRUE(analyze("Pay with 4111-1111-1111-1112 today.", "CREDIT_CARD").empty());
}

TEST(GeneralRecognizersTest, CardBeatsImeiOnTheSameDigits) {
  // Fifteen Luhn-valid digits starting with 4 are both a card and an IMEI,
  // each validated to 1.0 on the same span: the earlier recognizer wins.
  EXPECT_EQ(analyze("Device 490154203237518 registered."),
            (std::vector<Found>{{"CREDIT_CARD", "490154203237518", 1.0, "All Credit Cards (weak)"}}));
  EXPECT_EQ(analyze("Device 490154203237518 registered.", "IMEI"),
            (std::vector<Found>{{"IMEI", "490154203237518", 1.0, "IMEI"}}));
  // Grouped as an IMEI the text is no card candidate.
  EXPECT_EQ(analyze("Device 49-015420-323751-8 registered."),
            (std::vector<Found>{{"IMEI", "49-015420-323751-8", 1.0, "IMEI"}}));
  EXPECT_TRUE(analyze("Device 49-015420-323751-7 registered.", "IMEI").empty());
}

TEST(GeneralRecognizersTest, EmailWithContext) {
  EXPECT_EQ(analyze("Write to jane.doe@example.co.uk today"),
            (std::vector<Found>{{"EMAIL_ADDRESS", "jane.doe@example.co.uk", 0.5, "Email (medium)"}}));
  // "e-mail" tokenizes to "e" and "mail"; "mail" is a context word.
  EXPECT_EQ(analyze("e-mail: jane.doe@example.co.uk"),
            (std::vector<Found>{{"EMAIL_ADDRESS", "jane.doe@example.co.uk", 0.5 + 0.35, "Email (medium)"}}));
}

TEST(GeneralRecognizersTest, IbanInEitherCase) {
  EXPECT_EQ(analyze("Wire to IBAN DE89 3704 0044 0532 0130 00."),
            (std::vector<Found>{{"IBAN_CODE", "DE89 3704 0044 0532 0130 00", 1.0, "IBAN Generic"}}));
  EXPECT_EQ(analyze("wire to de89370400440532013000."),
            (std::vector<Found>{{"IBAN_CODE", "de89370400440532013000", 1.0, "IBAN Generic"}}));
  EXPECT_TRUE(analyze("Wire to DE89 3704 0044 0532 0130 01.", "IBAN_CODE").empty());
}

TEST(GeneralRecognizersTest, IpAddresses) {
  EXPECT_EQ(analyze("Server 192.168.0.1 answered", "IP_ADDRESS"),
            (std::vector<Found>{{"IP_ADDRESS", "192.168.0.1", 0.6, "IPv4"}}));
  EXPECT_TRUE(analyze("Server 192.168.0.256 answered", "IP_ADDRESS").empty());
  EXPECT_EQ(analyze("host 2001:0db8:85a3:0000:0000:8a2e:0370:7334 up", "IP_ADDRESS"),
            (std::vector<Found>{{"IP_ADDRESS", "2001:0db8:85a3:0000:0000:8a2e:0370:7334", 0.6, "IPv6"}}));
  // Only the full eight-group form is matched.
  EXPECT_TRUE(analyze("host 2001:db8::8a2e:370:7334 up", "IP_ADDRESS").empty());
  EXPECT_TRUE(analyze("host fe80::1 up", "IP_ADDRESS").empty());
}

TEST(GeneralRecognizersTest, CaseFollowsEachExpressionsClasses) {
  // MAC lists both cases of the hex letters.
  EXPECT_EQ(analyze("NIC 00:1a:2B:3c:4D:5e"),
            (std::vector<Found>{{"MAC_ADDRESS", "00:1a:2B:3c:4D:5e", 0.7, "MAC"}}));
  EXPECT_EQ(analyze("mac 00-1A-2B-3C-4D-5E"),
            (std::vector<Found>{{"MAC_ADDRESS", "00-1A-2B-3C-4D-5E", 1.0, "MAC"}}));  // 0.7 + 0.35, capped
  // VIN lists upper case only, although its check would accept lower case.
  EXPECT_EQ(analyze("VIN: 1HGCM82633A004352."),
            (std::vector<Found>{{"VIN", "1HGCM82633A004352", 1.0, "VIN"}}));
  EXPECT_TRUE(analyze("vin: 1hgcm82633a004352.", "VIN").empty());
}

TEST(GeneralRecognizersTest, VinCheckCharacter) {
  // Wrong check character: dropped for a North American first character,
  // kept at the pattern's score (raised by "vin") otherwise.
  EXPECT_TRUE(analyze("VIN: 1HGCM82633A004353.", "VIN").empty());
  EXPECT_EQ(analyze("VIN: WBA3A5C51DF600000.", "VIN"),
            (std::vector<Found>{{"VIN", "WBA3A5C51DF600000", 0.5 + 0.35, "VIN"}}));
  EXPECT_EQ(analyze("Chassis: WBA3A5C51DF600000.", "VIN"),
            (std::vector<Found>{{"VIN", "WBA3A5C51DF600000", 0.5 + 0.35, "VIN"}}));
  EXPECT_EQ(analyze("Car WBA3A5C51DF600000.", "VIN"),
            (std::vector<Found>{{"VIN", "WBA3A5C51DF600000", 0.5, "VIN"}}));
}

TEST(GeneralRecognizersTest, UrlNeedsNoBoundary) {
  EXPECT_EQ(analyze("seehttps://x.org/a and \"www.example.com/x\"q"),
            (std::vector<Found>{{"URL", "https://x.org/a", 0.6, "URL"},
                                {"URL", "www.example.com/x", 0.6, "URL"}}));
}

TEST(GeneralRecognizersTest, NumericAndIsoDates) {
  EXPECT_EQ(analyze("Due 2024-01-31, 31/01/2024 or 31.01.24 at the latest", "DATE_TIME"),
            (std::vector<Found>{{"DATE_TIME", "2024-01-31", 0.6, "ISO date"},
                                {"DATE_TIME", "31/01/2024", 0.6, "Numeric date"},
                                {"DATE_TIME", "31.01.24", 0.6, "Numeric date"}}));
  EXPECT_EQ(analyze("Born 2024-01-31", "DATE_TIME"),
            (std::vector<Found>{{"DATE_TIME", "2024-01-31", 0.6 + 0.35, "ISO date"}}));
}

TEST(GeneralRecognizersTest, SsnIsNeverValidatedButContextRaisesIt) {
  EXPECT_EQ(analyze("Reference 078-05-1120 filed", "US_SSN"),
            (std::vector<Found>{{"US_SSN", "078-05-1120", 0.4, "SSN"}}));
  EXPECT_EQ(analyze("Her SSN is 078-05-1120.", "US_SSN"),
            (std::vector<Found>{{"US_SSN", "078-05-1120", 0.4 + 0.35, "SSN"}}));
  // Only words before the number count.
  EXPECT_EQ(analyze("078-05-1120 is her ssn", "US_SSN"),
            (std::vector<Found>{{"US_SSN", "078-05-1120", 0.4, "SSN"}}));
  EXPECT_TRUE(analyze("Her SSN is 666-05-1120.", "US_SSN").empty());
  EXPECT_TRUE(analyze("Her SSN is 078-00-1120.", "US_SSN").empty());
}

TEST(GeneralRecognizersTest, CryptoAddresses) {
  EXPECT_EQ(analyze("Send to 1A1zP1eP5QGefi2DMPTfTL5SLmv7DivfNa now"),
            (std::vector<Found>{
                {"CRYPTO", "1A1zP1eP5QGefi2DMPTfTL5SLmv7DivfNa", 1.0, "Crypto (Base58 BTC/LTC)"}}));
  // One letter's case changed: the checksum fails.
  EXPECT_TRUE(analyze("Send to 1A1zP1eP5QGefi2DMPTfTL5SLmv7DivfNA now", "CRYPTO").empty());
  // The longest Base58 text the pattern matches (40 characters) is still
  // decoded and checked in full.
  EXPECT_EQ(analyze("Send to 12mrKbkZvVgS42yLTB5nDCEh8p8JNSv8pjfr9sEu now", "CRYPTO"),
            (std::vector<Found>{
                {"CRYPTO", "12mrKbkZvVgS42yLTB5nDCEh8p8JNSv8pjfr9sEu", 1.0, "Crypto (Base58 BTC/LTC)"}}));
  EXPECT_EQ(analyze("Send to 0x52908400098527886E0F7030069857D2E4169EE7 now", "CRYPTO"),
            (std::vector<Found>{
                {"CRYPTO", "0x52908400098527886E0F7030069857D2E4169EE7", 0.5, "Crypto (ETH)"}}));
  EXPECT_EQ(analyze("Send to bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdq now", "CRYPTO"),
            (std::vector<Found>{
                {"CRYPTO", "bc1qar0srrr7xfkvy5l643lydnw9re59gtzzwf5mdq", 0.5, "Crypto (bech32 BTC/LTC)"}}));
  EXPECT_EQ(analyze("ETH wallet 0X52908400098527886e0f7030069857d2e4169ee7", "CRYPTO"),
            (std::vector<Found>{
                {"CRYPTO", "0X52908400098527886e0f7030069857d2e4169ee7", 0.5 + 0.35, "Crypto (ETH)"}}));
}

}  // namespace
}  // namespace maradune::analyzer
