#include "phone_metadata.h"

#include <gtest/gtest.h>
#include <phonenumbers/phonenumberutil.h>
#include <re2/re2.h>

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <list>
#include <optional>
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

// A number pattern of the metadata that is of plain syntax, with what the
// metadata says of it.
struct MetadataPattern {
  std::string region;
  std::string pattern;
  std::string example;       // empty when it has none
  std::vector<int> lengths;  // the region's possible lengths
};

// The plain patterns of the number types most numbers have, every region.
const std::vector<MetadataPattern>& metadata_patterns() {
  static const std::vector<MetadataPattern> patterns = [] {
    std::vector<MetadataPattern> out;
    for (const auto& entry : PhoneMetadataIndex::instance().collection().metadata()) {
      for (const auto* desc : {&entry.general_desc(), &entry.fixed_line(), &entry.mobile(),
                               &entry.toll_free(), &entry.premium_rate(), &entry.voip(),
                               &entry.uan()}) {
        const std::string& pattern = desc->national_number_pattern();
        if (pattern.empty() || !plain_syntax(pattern)) continue;
        out.push_back({entry.id(), pattern, desc->example_number(),
                       {entry.general_desc().possible_length().begin(),
                        entry.general_desc().possible_length().end()}});
      }
    }
    return out;
  }();
  return patterns;
}

// Random digits, the same on every run.
class Lcg {
 public:
  explicit Lcg(std::uint64_t seed) : state_(seed) {}
  char digit() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<char>('0' + (state_ >> 33) % 10);
  }

 private:
  std::uint64_t state_;
};

// No digit that begins some match of a metadata pattern may be left out:
// RE2, matching random numbers of every length the metadata allows, is
// the reference, and every type's example number must begin with one.
TEST(FirstDigitsTest, NeverLeavesOutADigitOfTheMetadatasPatterns) {
  ASSERT_TRUE(PhoneMetadataIndex::instance().read());
  Lcg random(3);
  std::size_t checked = 0;
  for (const MetadataPattern& p : metadata_patterns()) {
    const std::bitset<10> first = first_digits(p.pattern);
    if (!p.example.empty()) {
      EXPECT_TRUE(first[static_cast<std::size_t>(p.example[0] - '0')])
          << p.region << " " << p.pattern;
    }
    const RE2 re("(?:" + p.pattern + ")");
    for (int length : p.lengths) {
      for (int tries = 0; tries < 40; ++tries) {
        std::string number;
        for (int k = 0; k < length; ++k) number += random.digit();
        if (!RE2::FullMatch(number, re)) continue;
        ++checked;
        EXPECT_TRUE(first[static_cast<std::size_t>(number[0] - '0')])
            << p.region << " " << p.pattern << " matches " << number;
      }
    }
  }
  EXPECT_GT(checked, 10000u);
}

// Each kind of syntax, read into lengths by leading digits: what no match
// begins with, or no match of that length, is ruled out; what every string
// of its length and leading digits matches is settled; the rest is left to
// the pattern.
TEST(LeadingDigitLengthsTest, SettlesWhatTheLeadingDigitsSettle) {
  const struct {
    std::string_view pattern;
    std::vector<std::string_view> every;  // settled as matches
    std::vector<std::string_view> some;   // left to the pattern
    std::vector<std::string_view> none;   // settled as refused
  } cases[] = {
      {"[2-9]\\d{7}|0800\\d{4,6}",
       {"21234567", "99999999"},
       {"08001234", "080012345", "0800123456"},
       {"11234567", "2123456", "212345678", "0800123", "08001234567", "08101234"}},
      {"(?:12)*3", {}, {"12123", "1212123"}, {"1213", "12312", "121212"}},
      {"1(?:2|34)?5\\d{2,}", {"12500", "1500", "150000000"}, {"134500"}, {"1350", "1250", "16000"}},
      {"(\\d{3})(\\d{4})", {"1234567", "0000000"}, {}, {"123456", "12345678"}},
      {"90[0-4]\\d?|3{2,3}7", {"900", "9041"}, {"3337", "3338"}, {"905", "33337", "3347"}},
      {"[13]\\d+?|8", {"1000"}, {}, {"2000", "800"}},
      {"2[1-3]\\d[4-6]\\d", {}, {"21045", "23999"}, {"24000", "2100"}},
      {"(?:4|5)6{0}7", {}, {"47", "57"}, {"470", "467"}},  // shorter than three: not settled
      {"\\d{40}", {}, {std::string_view("1234567890123456789012345678901234567890")}, {}},
  };
  for (const auto& c : cases) {
    const std::optional<LeadingDigitLengths> table = LeadingDigitLengths::of(c.pattern);
    ASSERT_TRUE(table) << c.pattern;
    for (std::string_view digits : c.every) {
      EXPECT_EQ(table->known_match(digits), true) << c.pattern << " " << digits;
    }
    for (std::string_view digits : c.some) {
      EXPECT_EQ(table->known_match(digits), std::nullopt) << c.pattern << " " << digits;
    }
    for (std::string_view digits : c.none) {
      EXPECT_EQ(table->known_match(digits), false) << c.pattern << " " << digits;
    }
  }
  for (std::string_view pattern : {"[a-z]", "(12", "[3", "\\s\\d", "1{2", "1{3,2}"}) {
    EXPECT_FALSE(LeadingDigitLengths::of(pattern)) << pattern;
  }
}

// Against RE2 on the metadata's own patterns: no number a pattern matches
// may be ruled out, and most numbers it refuses are, or the table is of no
// use. Numbers share their first digits with the type's example number
// half the time, so that matches are common.
TEST(LeadingDigitLengthsTest, AgreesWithRe2OnTheMetadatasPatterns) {
  ASSERT_TRUE(PhoneMetadataIndex::instance().read());
  Lcg random(11);
  std::size_t matched = 0;
  std::size_t refused = 0;
  std::size_t settled = 0;
  for (const MetadataPattern& p : metadata_patterns()) {
    const std::optional<LeadingDigitLengths> table = LeadingDigitLengths::of(p.pattern);
    ASSERT_TRUE(table) << p.region << " " << p.pattern;
    const RE2 re("(?:" + p.pattern + ")");
    if (!p.example.empty()) {
      EXPECT_NE(table->known_match(p.example), false) << p.region << " " << p.example;
    }
    for (int length : p.lengths) {
      for (int tries = 0; tries < 30; ++tries) {
        std::string number;
        if (tries % 2 == 0) number = p.example.substr(0, 3);
        while (number.size() < static_cast<std::size_t>(length)) number += random.digit();
        number.resize(static_cast<std::size_t>(length));
        const bool matches = RE2::FullMatch(number, re);
        const std::optional<bool> known = table->known_match(number);
        ++(matches ? matched : refused);
        if (known) {
          ++settled;
          EXPECT_EQ(*known, matches) << p.region << " " << p.pattern << " on " << number;
        }
      }
    }
  }
  // Both answers are common, and most numbers are settled, or the table
  // is of little use.
  EXPECT_GT(matched, 10000u);
  EXPECT_GT(refused, 10000u);
  EXPECT_GT(settled, (matched + refused) * 3 / 4);
}

}  // namespace
}  // namespace maradune::analyzer
