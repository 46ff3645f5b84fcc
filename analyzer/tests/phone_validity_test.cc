#include "phone_validity.h"

#include <gtest/gtest.h>
#include <phonenumbers/phonenumberutil.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace maradune::analyzer {
namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

// Validity read from the metadata must be the library's own answer, on
// every region's example numbers changed at random, on random digits after
// every calling code (many of which the library finds invalid), and on
// numbers with Italian leading zeros; and it must be known for most
// numbers, or it saves nothing.
TEST(NumberIsValidTest, AgreesWithTheLibrary) {
  const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
  std::vector<std::string> texts;  // each with its calling code
  std::uint64_t state = 11;
  auto next = [&state](std::uint64_t n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return (state >> 33) % n;
  };
  auto random_digits = [&next](std::size_t count) {
    std::string digits;
    for (std::size_t k = 0; k < count; ++k) digits += static_cast<char>('0' + next(10));
    return digits;
  };
  std::set<std::string> regions;
  util.GetSupportedRegions(&regions);
  for (const std::string& region : regions) {
    for (int type = PhoneNumberUtil::FIXED_LINE; type <= PhoneNumberUtil::VOICEMAIL; ++type) {
      PhoneNumber example;
      if (!util.GetExampleNumberForType(region, static_cast<PhoneNumberUtil::PhoneNumberType>(type),
                                        &example)) {
        continue;
      }
      std::string national;
      util.GetNationalSignificantNumber(example, &national);
      const std::string code = "+" + std::to_string(example.country_code());
      texts.push_back(code + national);
      for (int variant = 0; variant < 8; ++variant) {
        std::string digits = national;
        // Keep the first digits more often than not: they pick the type.
        for (std::size_t k = variant % 2 == 0 ? 2 : 0; k < digits.size(); ++k) {
          if (next(3) == 0) digits[k] = static_cast<char>('0' + next(10));
        }
        if (variant == 5 && digits.size() > 3) digits.pop_back();
        if (variant == 6) digits += random_digits(1);
        texts.push_back(code + digits);
      }
    }
  }
  for (int code = 1; code < 1000; ++code) {
    std::string main;
    util.GetRegionCodeForCountryCode(code, &main);
    if (main == "ZZ") continue;
    for (int k = 0; k < 6; ++k) {
      texts.push_back("+" + std::to_string(code) + random_digits(5 + next(9)));
    }
    texts.push_back("+" + std::to_string(code) + "0" + random_digits(8));
  }

  std::size_t known = 0;
  std::size_t valid = 0;
  for (const std::string& text : texts) {
    PhoneNumber number;
    if (util.Parse(text, "ZZ", &number) != PhoneNumberUtil::NO_PARSING_ERROR) continue;
    const std::optional<bool> read = number_is_valid(number);
    if (!read) continue;
    ++known;
    const bool expected = util.IsValidNumber(number);
    EXPECT_EQ(*read, expected) << text;
    if (expected) ++valid;
  }
  EXPECT_GT(known, texts.size() * 9 / 10);
  // Both answers must be common for the comparison to mean something.
  EXPECT_GT(valid, known / 5);
  EXPECT_LT(valid, known * 4 / 5);
}

}  // namespace
}  // namespace maradune::analyzer
