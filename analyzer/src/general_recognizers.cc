/*
 * Holds the rows the general pattern recognizers are made from and turns them into recognizer
 * objects. Each row pairs a recognizer name and entity type with its scored regular expressions, a
 * check function (null where the row has none) and its context words. general_recognizers() hands
 * the whole table to build_recognizers(). PatternPrefilter::built_in() reads these same rows, so a
 * pattern changed here also changes what the prefilter plans for.
 */
#include "general_recognizers.h"

#include "recognizer_table.h"
#include "validators.h"

namespace maradune::analyzer {

// The general recognizers in registry order: name, entity type, patterns
// (name, expression, score) in the order they are tried, check function,
// context words.
const std::vector<RecognizerRow>& general_recognizer_rows() {
  // Built on the first call, and only once even when first calls race, as the language guarantees
  // for a local static. It is never deleted, so the returned reference stays valid through program
  // exit.
  static const std::vector<RecognizerRow>* rows = new std::vector<RecognizerRow>{
    {"CreditCardRecognizer",
     "CREDIT_CARD",
     {
         {"All Credit Cards (weak)", R"(\b((4\d{3})|(5[0-5]\d{2})|(6\d{3})|(1\d{3})|(3\d{3}))[- ]?(\d{3,4})[- ]?(\d{3,4})[- ]?(\d{3,5})\b)", 0.3},
     },
     check_credit_card,
     {"credit", "card", "visa", "mastercard", "amex", "discover", "diners", "maestro", "jcb", "cc", "instapayment"}},
    {"CryptoRecognizer",
     "CRYPTO",
     {
         {"Crypto (Base58 BTC/LTC)", R"(\b[13LM][a-km-zA-HJ-NP-Z1-9]{25,39}\b)", 0.5},
         {"Crypto (ETH)", R"(\b0[xX][a-fA-F0-9]{40}\b)", 0.5},
         {"Crypto (bech32 BTC/LTC)", R"(\b(?:bc1|ltc1)[ac-hj-np-z02-9]{8,87}\b)", 0.5},
     },
     check_crypto_address,
     {"wallet", "btc", "eth", "ltc", "bitcoin", "ethereum", "litecoin", "crypto", "address"}},
    {"EmailRecognizer",
     "EMAIL_ADDRESS",
     {
         {"Email (medium)", R"(\b[a-zA-Z0-9._%+\-]+@[a-zA-Z0-9.\-]+\.[a-zA-Z]{2,}\b)", 0.5},
     },
     nullptr,
     {"email", "mail", "e-mail"}},
    {"IbanRecognizer",
     "IBAN_CODE",
     {
         {"IBAN Generic", R"((?i)\b[A-Z]{2}\d{2}(?:[ ]?[A-Z0-9]){11,30}\b)", 0.3},
     },
     check_iban,
     {"iban", "bank", "account", "transfer", "swift"}},
    {"IpRecognizer",
     "IP_ADDRESS",
     {
         {"IPv4", R"(\b(?:(?:25[0-5]|2[0-4]\d|[01]?\d?\d)\.){3}(?:25[0-5]|2[0-4]\d|[01]?\d?\d)\b)", 0.6},
         {"IPv6", R"(\b(?:[A-Fa-f0-9]{1,4}:){7}[A-Fa-f0-9]{1,4}\b)", 0.6},
     },
     nullptr,
     {"ip", "address", "ipv4", "ipv6"}},
    {"MacRecognizer",
     "MAC_ADDRESS",
     {
         {"MAC", R"(\b(?:[0-9A-Fa-f]{2}[:-]){5}[0-9A-Fa-f]{2}\b)", 0.7},
     },
     nullptr,
     {"mac", "address"}},
    {"UrlRecognizer",
     "URL",
     {
         {"URL", R"((?:https?://|www\.)[A-Za-z0-9._~:/?#@!$&'()*+,;=%\-\[\]]+)", 0.6},
     },
     nullptr,
     {"url", "link", "website", "site"}},
    {"DateRecognizer",
     "DATE_TIME",
     {
         {"Numeric date", R"(\b\d{1,2}[/\-.]\d{1,2}[/\-.]\d{2,4}\b)", 0.6},
         {"ISO date", R"(\b\d{4}-\d{2}-\d{2}\b)", 0.6},
     },
     nullptr,
     {"date", "born", "birthday", "day", "year"}},
    {"ImeiRecognizer",
     "IMEI",
     {
         {"IMEI", R"(\b\d{2}[-\s]?\d{6}[-\s]?\d{6}[-\s]?\d\b)", 0.5},
     },
     check_imei,
     {"imei", "mobile device", "handset", "device serial", "phone serial", "serial number"}},
    {"VinRecognizer",
     "VIN",
     {
         {"VIN", R"(\b[A-HJ-NPR-Z0-9]{17}\b)", 0.5},
     },
     check_vin,
     {"vin", "vehicle identification", "vehicle identification number", "chassis", "chassis number", "vehicle"}},
    {"UsSsnRecognizer",
     "US_SSN",
     {
         {"SSN", R"(\b[0-9]{3}[-. ]?[0-9]{2}[-. ]?[0-9]{4}\b)", 0.4},
     },
     check_us_ssn,
     {"social", "security", "ssn", "ssns", "ssid"}},
  };
  // Every call returns the same table object.
  return *rows;
}

// Every call compiles all the patterns of the table again, so this cost is paid per call, unlike
// the table itself, which is built once. A pattern that does not compile throws, and nothing is
// returned.
std::vector<std::unique_ptr<Recognizer>> general_recognizers() {
  return build_recognizers(general_recognizer_rows());
}

}  // namespace maradune::analyzer
