#include "phone_metadata.h"

#include <gtest/gtest.h>
#include <phonenumbers/phonenumberutil.h>
#include <re2/re2.h>

#include <bitset>
#include <cstdint>
#include <list>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace maradune::analyzer {
namespace {

std::bitset<10> digits_of(std::string_view listed) {
  std::bitset<10> digits;
  for (char c : listed) digits.set(static_cast<std::size_t>(c - '0'));
  return digits;
}

// The index must name the regions the library's own lookups name.
TEST(PhoneMetadataIndexTest, FindsWhatTheLibraryFinds) {
  const auto& util = *i18n::phonenumbers::PhoneNumberUtil::GetInstance();
  const PhoneMetadataIndex& metadata = PhoneMetadataIndex::instance();
  ASSERT_TRUE(metadata.read());
  std::size_t codes = 0;
  for (int code = 1; code < kCallingCodeLimit; ++code) {
    std::string main;
    util.GetRegionCodeForCountryCode(code, &main);
    if (main == "ZZ") {
      EXPECT_EQ(metadata.main(code), nullptr) << code;
      continue;
    }
    ++codes;
    ASSERT_NE(metadata.main(code), nullptr) << code;
    EXPECT_EQ(metadata.main(code)->id(), main);
    std::list<std::string> names;
    util.GetRegionCodesForCountryCallingCode(code, &names);
    std::vector<std::string> sharing;
    for (const auto* entry : metadata.sharing(code)) {
      EXPECT_EQ(entry->country_code(), code);
      sharing.push_back(entry->id());
    }
    EXPECT_EQ(sharing, std::vector<std::string>(names.begin(), names.end())) << code;
    if (main != "001") EXPECT_EQ(metadata.region(main), metadata.main(code));
  }
  EXPECT_GT(codes, 200u);
  EXPECT_EQ(metadata.region("001"), nullptr);
  EXPECT_EQ(metadata.region("XX"), nullptr);
  EXPECT_TRUE(metadata.sharing(0).empty());
  EXPECT_TRUE(metadata.sharing(kCallingCodeLimit).empty());
}

// Written without the library, as the library writes it: leading zeros
// where the number has them, however many it records.
TEST(NationalSignificantNumberTest, WritesWhatTheLibraryWrites) {
  const auto& util = *i18n::phonenumbers::PhoneNumberUtil::GetInstance();
  std::set<std::string> regions;
  util.GetSupportedRegions(&regions);
  std::vector<i18n::phonenumbers::PhoneNumber> numbers;
  for (const std::string& region : regions) {
    i18n::phonenumbers::PhoneNumber example;
    if (util.GetExampleNumber(region, &example)) numbers.push_back(example);
  }
  for (const std::string text : {"+39 06 1234 5678", "+39 0000", "+225 0123456789", "+44 1234"}) {
    i18n::phonenumbers::PhoneNumber parsed;
    ASSERT_EQ(util.Parse(text, "ZZ", &parsed),
              i18n::phonenumbers::PhoneNumberUtil::NO_PARSING_ERROR);
    numbers.push_back(parsed);
  }
  for (int zeros : {-1, 0, 1, 3}) {
    i18n::phonenumbers::PhoneNumber number;
    number.set_country_code(39);
    number.set_national_number(612345);
    number.set_italian_leading_zero(true);
    number.set_number_of_leading_zeros(zeros);
    numbers.push_back(number);
  }
  for (const auto& number : numbers) {
    std::string expected;
    util.GetNationalSignificantNumber(number, &expected);
    EXPECT_EQ(national_significant_number(number), expected) << number.DebugString();
  }
}

TEST(FirstDigitsTest, ReadsEachKindOfSyntax) {
  const struct {
    std::string_view pattern;
    std::string_view first;  // the digits it can begin with
  } cases[] = {
      {"5\\d{7}", "5"},
      {"[2-46-9]\\d{6}", "2346789"},
      {"(?:0|90)\\d{3}", "09"},
      {"(\\d{3})(\\d{4})", "0123456789"},
      {"1?[2-9]\\d{9}", "123456789"},  // an optional first atom
      {"(?:1[0-2])*3", "13"},
      {"(?:0{1,2})?7", "07"},
      {"0{0,3}8", "08"},
      {"(?:(?:4|5)6|7)8", "457"},
      {"1\\d|(?:2|3?)4", "1234"},
      {"[13]\\d+|8", "138"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(first_digits(c.pattern), digits_of(c.first)) << c.pattern;
  }
  // What may match nothing, or cannot be read, may begin with anything.
  for (std::string_view pattern : {"", "(?:)", "\\d*", "1?", "[a-z]", "(12", "[3"}) {
    EXPECT_TRUE(first_digits(pattern).all()) << pattern;
  }
}

// No digit that begins some match of a metadata pattern may be left out:
// RE2, matching random numbers of every length the metadata allows, is
// the reference, and every type's example number must begin with one.
TEST(FirstDigitsTest, NeverLeavesOutADigitOfTheMetadatasPatterns) {
  const PhoneMetadataIndex& metadata = PhoneMetadataIndex::instance();
  ASSERT_TRUE(metadata.read());
  std::uint64_t state = 3;
  auto next = [&state](std::uint64_t n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return (state >> 33) % n;
  };
  std::size_t checked = 0;
  for (const auto& entry : metadata.collection().metadata()) {
    for (const auto* desc : {&entry.general_desc(), &entry.fixed_line(), &entry.mobile(),
                             &entry.toll_free(), &entry.premium_rate(), &entry.voip()}) {
      const std::string& pattern = desc->national_number_pattern();
      if (pattern.empty() || !plain_syntax(pattern)) continue;
      const std::bitset<10> first = first_digits(pattern);
      if (!desc->example_number().empty()) {
        EXPECT_TRUE(first[static_cast<std::size_t>(desc->example_number()[0] - '0')])
            << entry.id() << " " << pattern;
      }
      const RE2 re("(?:" + pattern + ")");
      for (int length : entry.general_desc().possible_length()) {
        for (int tries = 0; tries < 40; ++tries) {
          std::string number;
          for (int k = 0; k < length; ++k) number += static_cast<char>('0' + next(10));
          if (!RE2::FullMatch(number, re)) continue;
          ++checked;
          EXPECT_TRUE(first[static_cast<std::size_t>(number[0] - '0')])
              << entry.id() << " " << pattern << " matches " << number;
        }
      }
    }
  }
  EXPECT_GT(checked, 10000u);
}

}  // namespace
}  // namespace maradune::analyzer
