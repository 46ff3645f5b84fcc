/*
 * Turns a text into a fake value of its entity type that depends only on the text. The first eight
 * digest bytes seed a SplitMix64 generator, and the entity type chooses how the generator's
 * outputs become digits, table entries or numbers. The same text and type thus give the same
 * surrogate on every call.
 */
#include "surrogate_operator.h"

#include <array>
#include <cstdio>

#include "basic_operators.h"
#include "digest.h"
#include "maradune/base/luhn.h"

namespace maradune::anonymizer {
namespace {

constexpr std::array<std::string_view, 8> kSurrogateOrganizations = {
    "Acme Corp", "Globex", "Initech", "Umbrella Ltd",
    "Soylent Inc", "Hooli", "Vandelay", "Wonka Industries",
};

constexpr std::array<std::string_view, 10> kSurrogateTowns = {
    "Springfield", "Riverton", "Fairview", "Lakeside", "Milton",
    "Greenville", "Bristol", "Ashford", "Kingsley", "Oakdale",
};

constexpr std::array<std::string_view, 16> kSurrogateFirstNames = {
    "James", "Mary", "Robert", "Patricia", "John", "Jennifer", "Michael", "Linda",
    "David", "Elizabeth", "Maria", "Wei", "Ahmed", "Sofia", "Yuki", "Omar",
};

constexpr std::array<std::string_view, 16> kSurrogateLastNames = {
    "Smith", "Johnson", "Williams", "Brown", "Garcia", "Miller", "Davis", "Rodriguez",
    "Martinez", "Nguyen", "Kim", "Khan", "Rossi", "Silva", "Cohen", "Dubois",
};

template <std::size_t N>
std::string_view pick(const std::array<std::string_view, N>& table, std::uint64_t r) {
  return table[r % N];
}

char digit_char(std::uint64_t r) { return static_cast<char>('0' + r % 10); }

// The table rows are ASCII, where full lower-casing is ASCII lower-casing.
std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string surrogate_for(std::string_view entity_type, std::uint64_t seed) {
  SplitMix64 rng(seed);
  if (entity_type == "PHONE_NUMBER") {
    // The groups are drawn into named locals in order: within one + expression the call order
    // would be unspecified, so the digit groups could swap.
    const std::string area = surrogate_digits(rng, 3);
    const std::string exchange = surrogate_digits(rng, 3);
    return "+1 (" + area + ") " + exchange + "-" + surrogate_digits(rng, 4);
  }
  if (entity_type == "US_SSN") {
    const std::string area = surrogate_digits(rng, 3);
    const std::string group = surrogate_digits(rng, 2);
    return area + "-" + group + "-" + surrogate_digits(rng, 4);
  }
  // Uses its own generator from the same seed, so the digits match surrogate_card_number(seed)
  // called directly.
  if (entity_type == "CREDIT_CARD") return surrogate_card_number(seed);

  // Four outputs are drawn whatever the type, so each remaining format reads the first output as
  // s1, the second as s2, and so on.
  const std::uint64_t s1 = rng.next();
  const std::uint64_t s2 = rng.next();
  const std::uint64_t s3 = rng.next();
  const std::uint64_t s4 = rng.next();
  if (entity_type == "PERSON") {
    return std::string(pick(kSurrogateFirstNames, s1)) + " " +
           std::string(pick(kSurrogateLastNames, s2));
  }
  if (entity_type == "EMAIL_ADDRESS") {
    return ascii_lower(pick(kSurrogateFirstNames, s1)) + "." +
           ascii_lower(pick(kSurrogateLastNames, s2)) + "@" + std::string(kSurrogateEmailDomain);
  }
  if (entity_type == "IP_ADDRESS") {
    // The first octet runs from 1 to 223 and the last from 1 to 254: s1 % 223 == 0 gives 1, never
    // 0.
    return std::to_string(s1 % 223 + 1) + "." + std::to_string(s2 % 256) + "." +
           std::to_string(s3 % 256) + "." + std::to_string(s4 % 254 + 1);
  }
  if (entity_type == "DATE_TIME") {
    char buf[16];
    // The year runs from 1950 to 2019, the month from 1 to 12 and the day from 1 to 28, so every
    // date exists; the ten characters fit the 16-byte buffer.
    std::snprintf(buf, sizeof buf, "%04u-%02u-%02u", static_cast<unsigned>(1950 + s1 % 70),
                  static_cast<unsigned>(1 + s2 % 12), static_cast<unsigned>(1 + s3 % 28));
    return buf;
  }
  if (entity_type == "ORGANIZATION" || entity_type == "NRP") {
    return std::string(pick(kSurrogateOrganizations, s1));
  }
  if (entity_type == "LOCATION") return std::string(pick(kSurrogateTowns, s1));
  // Every type not matched above, including an empty one, ends here.
  return angle_bracketed(entity_type);
}

}  // namespace

std::string surrogate_digits(SplitMix64& rng, std::size_t n) {
  std::string out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) out.push_back(digit_char(rng.next()));
  return out;
}

std::string surrogate_card_number(std::uint64_t seed) {
  SplitMix64 rng(seed);
  std::string digits = surrogate_digits(rng, 15);
  std::array<std::uint8_t, 15> values;
  // The check digit routine takes digit values, not characters.
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<std::uint8_t>(digits[i] - '0');
  digits.push_back(static_cast<char>('0' + base::luhn_check_digit(values)));
  return digits;
}

Result<std::string> apply_surrogate(std::string_view text, const ParamMap& params) {
  const std::string digest = sha256(text);
  std::uint64_t seed = 0;
  // Little-endian: byte 0 ends lowest, so digest bytes 01 02 ... 08 give the seed
  // 0x0807060504030201.
  for (int i = 7; i >= 0; --i) {
    seed = (seed << 8) | static_cast<unsigned char>(digest[static_cast<std::size_t>(i)]);
  }
  return surrogate_for(entity_type_param(params), seed);
}

}  // namespace maradune::anonymizer
