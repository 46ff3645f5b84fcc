/*
 * Checks that national_grouping_is agrees with the library's NATIONAL formatting.
 * numbers_of_every_code gathers example numbers of every supported region, type and non-geographic
 * calling code, mutates their digits and parses them back. The test then formats each number,
 * takes its digit runs with digit_groups, and expects that grouping to be confirmed while a
 * grouping with two runs joined, or with a run added, is refused. Numbers with extensions must be
 * left undecided.
 */
#include "phone_national_format.h"

#include <gtest/gtest.h>
#include <phonenumbers/phonenumberutil.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "phone_recognizer.h"

namespace maradune::analyzer {
namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

// Numbers of every calling code and number type, with their national
// significant numbers changed at random (same length, one or two digits
// shorter or longer), parsed back the way the parser would read them.
std::vector<PhoneNumber> numbers_of_every_code() {
  const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
  std::vector<PhoneNumber> examples;
  std::set<std::string> regions;
  util.GetSupportedRegions(&regions);
  for (const std::string& region : regions) {
    // Walks the type enum by integer value, so every type from FIXED_LINE to VOICEMAIL is asked
    // for.
    for (int type = PhoneNumberUtil::FIXED_LINE; type <= PhoneNumberUtil::VOICEMAIL; ++type) {
      PhoneNumber example;
      if (util.GetExampleNumberForType(region, static_cast<PhoneNumberUtil::PhoneNumberType>(type),
                                       &example)) {
        examples.push_back(example);
      }
    }
  }
  std::set<int> codes;
  util.GetSupportedGlobalNetworkCallingCodes(&codes);
  for (int code : codes) {
    PhoneNumber example;
    if (util.GetExampleNumberForNonGeoEntity(code, &example)) examples.push_back(example);
  }

  std::vector<PhoneNumber> numbers;
  std::uint64_t state = 7;
  // A fixed-seed linear congruential step, so the variants are the same on every run; it returns a
  // value in [0, n).
  auto next = [&state](std::uint64_t n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return (state >> 33) % n;
  };
  for (const PhoneNumber& example : examples) {
    numbers.push_back(example);
    std::string national;
    util.GetNationalSignificantNumber(example, &national);
    for (int variant = 0; variant < 12; ++variant) {
      std::string digits = national;
      for (char& d : digits) {
        // Each digit is replaced with a chance of about one in three.
        if (next(3) == 0) d = static_cast<char>('0' + next(10));
      }
      // change runs from -2 to 2. For example, next(5) = 0 gives -2 and drops two digits, 1 drops
      // one, and 3 or 4 appends one or two. Numbers of two digits or fewer are never shortened.
      const int change = static_cast<int>(next(5)) - 2;
      if (change < 0 && digits.size() > 2) digits.resize(digits.size() - 1 - (change == -2));
      for (int k = 0; k < change; ++k) digits += static_cast<char>('0' + next(10));
      PhoneNumber number;
      // The number is read from "+" and its calling code under region "ZZ", so the text alone sets
      // the country. Variants that fail to parse are dropped.
      if (util.Parse("+" + std::to_string(example.country_code()) + digits, "ZZ", &number) ==
          PhoneNumberUtil::NO_PARSING_ERROR) {
        numbers.push_back(number);
      }
    }
  }
  return numbers;
}

// The grouping read from the metadata must be the one the library's own
// formatting gives, and known for most numbers, or it saves nothing.
TEST(NationalGroupingTest, AgreesWithTheLibrarysNationalFormat) {
  const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
  const std::vector<PhoneNumber> numbers = numbers_of_every_code();
  std::size_t known = 0;
  for (const PhoneNumber& number : numbers) {
    std::string formatted;
    util.Format(number, PhoneNumberUtil::NATIONAL, &formatted);
    const std::vector<std::size_t> groups = digit_groups(formatted);
    // For example, groups {3, 3, 4} become {6, 4}.
    std::vector<std::size_t> merged = groups;  // the same digits, one run fewer
    if (merged.size() > 1) {
      merged[0] += merged[1];
      merged.erase(merged.begin() + 1);
    }
    std::vector<std::size_t> longer = groups;  // one more run
    longer.push_back(1);
    const std::optional<bool> same = national_grouping_is(number, groups);
    // Undecided numbers are skipped but still count toward the nine-in-ten bound below.
    if (!same) continue;
    ++known;
    EXPECT_TRUE(*same) << formatted;
    // A single run merges into itself, so there is nothing to refuse.
    if (merged != groups) {
      EXPECT_EQ(national_grouping_is(number, merged), false) << formatted;
    }
    EXPECT_EQ(national_grouping_is(number, longer), false) << formatted;
  }
  EXPECT_GT(numbers.size(), 2000u);
  EXPECT_GT(known, numbers.size() * 9 / 10);
}

TEST(NationalGroupingTest, LeavesExtensionsToTheLibrary) {
  PhoneNumber number;
  ASSERT_EQ(PhoneNumberUtil::GetInstance()->Parse("+1 212 555 0100 ext. 12", "US", &number),
            PhoneNumberUtil::NO_PARSING_ERROR);
  EXPECT_EQ(national_grouping_is(number, {3, 3, 4, 2}), std::nullopt);
}

}  // namespace
}  // namespace maradune::analyzer
