#include "phone_digits_parser.h"

#include <gtest/gtest.h>
#include <phonenumbers/phonemetadata.pb.h>
#include <phonenumbers/phonenumberutil.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "phone_metadata.h"
#include "phone_regions.h"

namespace maradune::analyzer {
namespace {

using i18n::phonenumbers::PhoneMetadata;
using i18n::phonenumbers::PhoneMetadataCollection;
using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberDesc;
using i18n::phonenumbers::PhoneNumberUtil;

// The library's own answer is the reference: for every text the metadata
// path decides, the error and the number must be the library's.
struct Tally {
  std::size_t decided = 0;
  std::size_t asked = 0;
};

void expect_as_library(const std::string& text, const std::string& region, Tally* tally) {
  const std::optional<DigitsParse> fast = parse_digits(text, region);
  ++tally->asked;
  if (!fast) return;
  ++tally->decided;
  PhoneNumber number;
  const PhoneNumberUtil::ErrorType error = PhoneNumberUtil::GetInstance()->Parse(text, region, &number);
  ASSERT_EQ(fast->error, error) << text << " in " << region;
  if (error == PhoneNumberUtil::NO_PARSING_ERROR) {
    EXPECT_EQ(fast->number.SerializeAsString(), number.SerializeAsString())
        << text << " in " << region << ": " << fast->number.DebugString() << " vs "
        << number.DebugString();
  }
}

const PhoneMetadataCollection& metadata() {
  EXPECT_TRUE(PhoneMetadataIndex::instance().read());
  return PhoneMetadataIndex::instance().collection();
}

std::vector<std::string> example_numbers(const PhoneMetadata& m) {
  std::vector<std::string> examples;
  for (const PhoneNumberDesc* desc :
       {&m.general_desc(), &m.fixed_line(), &m.mobile(), &m.toll_free(), &m.premium_rate(),
        &m.shared_cost(), &m.personal_number(), &m.voip(), &m.pager(), &m.uan(), &m.voicemail()}) {
    if (!desc->example_number().empty()) examples.push_back(desc->example_number());
  }
  return examples;
}

// Prefixes of every kind the parser reads: calling codes (the region's own,
// others, unknown ones), international prefixes, national prefixes, zeros.
std::vector<std::string> prefixes_for(const PhoneMetadata& m) {
  std::vector<std::string> prefixes = {"", "0", "00", "000", "1", "011", "0011", "+", "+0", "+00",
                                       "+1", "+44", "+49", "+7", "+999", "+800", "+979", "+882",
                                       "810", "8", "001", "010", "0044", "01144", "99", "5"};
  const std::string code = std::to_string(m.country_code());
  for (const std::string& own : {code, "+" + code, "00" + code, "011" + code, code + "0",
                                 "+" + code + "0", m.national_prefix(),
                                 m.preferred_international_prefix() + code}) {
    prefixes.push_back(own);
  }
  return prefixes;
}

// Every region of the metadata, each of its example numbers behind every
// prefix, and random digits behind them too.
TEST(PhoneDigitsParserTest, ParsesAsTheLibraryDoes) {
  std::mt19937_64 random(20261212);
  Tally all;
  for (const PhoneMetadata& m : metadata().metadata()) {
    if (m.id() == "001") continue;
    std::vector<std::string> bodies = example_numbers(m);
    for (int i = 0; i < 40; ++i) {
      std::string digits;
      const int length = static_cast<int>(random() % 16);
      for (int k = 0; k < length; ++k) digits += static_cast<char>('0' + random() % 10);
      bodies.push_back(digits);
    }
    // Shortened and lengthened examples cross the length limits.
    for (const std::string& example : example_numbers(m)) {
      bodies.push_back(example.substr(0, example.size() / 2));
      bodies.push_back(example + "0");
      bodies.push_back(example + example);
    }
    for (const std::string& prefix : prefixes_for(m)) {
      for (const std::string& body : bodies) {
        const std::string text = prefix + body;
        const std::size_t digits = text.size() - (text.starts_with('+') ? 1 : 0);
        if (digits < 3 || text.find('+', 1) != std::string::npos) continue;
        expect_as_library(text, m.id(), &all);
        if (HasFatalFailure()) return;
      }
    }
  }
  // Most regions' rules are read: else this test would prove little.
  EXPECT_GT(all.decided * 10, all.asked * 7) << all.decided << " of " << all.asked;
}

// The regions the recognizer tries, on random digit strings of every
// length it meets, with the digits that begin numbers most often.
TEST(PhoneDigitsParserTest, ParsesRandomDigitsAsTheLibraryDoesForTheRecognizersRegions) {
  std::mt19937_64 random(7);
  constexpr const char* kStarts[] = {"", "0", "00", "1", "+", "+1", "+4", "+0", "8", "9"};
  Tally tried;
  for (int i = 0; i < 6000; ++i) {
    std::string text = kStarts[random() % std::size(kStarts)];
    const int length = 3 + static_cast<int>(random() % 18);
    for (int k = 0; k < length; ++k) text += static_cast<char>('0' + random() % 10);
    for (std::string_view region : kPhoneRegions) {
      expect_as_library(text, std::string(region), &tried);
      if (HasFatalFailure()) return;
    }
  }
  EXPECT_GT(tried.decided * 10, tried.asked * 9) << tried.decided << " of " << tried.asked;
}

// Regions whose national prefix may rewrite the number: every short digit
// string before each example number, and the written forms that do rewrite.
TEST(PhoneDigitsParserTest, RewritesAsTheLibraryDoes) {
  Tally tried;
  for (const PhoneMetadata& m : metadata().metadata()) {
    if (m.id() == "001" || m.national_prefix_transform_rule().empty()) continue;
    for (const std::string& example : example_numbers(m)) {
      for (int prefix = 0; prefix < 1110; ++prefix) {
        // All strings of one to three digits, "0" to "999".
        const int length = prefix < 10 ? 1 : prefix < 110 ? 2 : 3;
        const int value = prefix < 10 ? prefix : prefix < 110 ? prefix - 10 : prefix - 110;
        std::string text = std::to_string(value);
        text.insert(0, static_cast<std::size_t>(length) - text.size(), '0');
        expect_as_library(text + example, m.id(), &tried);
        if (HasFatalFailure()) return;
      }
    }
  }
  // An Argentine mobile number dialled at home as 0 11 15 and eight digits
  // is +54 9 11 and the same eight; a Brazilian one dialled with carrier 21
  // loses the carrier code.
  const struct {
    const char* text;
    const char* region;
    std::uint64_t national;
  } kRewrites[] = {
      {"0111512345678", "AR", 91112345678u},
      {"02111987654321", "BR", 11987654321u},
  };
  for (const auto& rewrite : kRewrites) {
    const std::optional<DigitsParse> parse = parse_digits(rewrite.text, rewrite.region);
    ASSERT_TRUE(parse) << rewrite.text;
    EXPECT_EQ(parse->error, PhoneNumberUtil::NO_PARSING_ERROR) << rewrite.text;
    EXPECT_EQ(parse->number.national_number(), rewrite.national) << rewrite.text;
    expect_as_library(rewrite.text, rewrite.region, &tried);
  }
}

// What the metadata path leaves to the library.
TEST(PhoneDigitsParserTest, LeavesOtherTextsAndRegionsToTheLibrary) {
  for (const char* text : {"12", "+12", "212 555 0100", "(212)5550100", "2125550100x12", "",
                           "+", "++2125550100", "\u0662\u0661\u0662\u0665\u0665\u0665"}) {
    EXPECT_FALSE(parse_digits(text, "US")) << text;
  }
  EXPECT_FALSE(parse_digits("2125550100", "XX"));
  EXPECT_FALSE(parse_digits("2125550100", "001"));
  EXPECT_FALSE(parse_digits(std::string(251, '1'), "US"));
}

}  // namespace
}  // namespace maradune::analyzer
