#include "phone_candidate.h"

#include <gtest/gtest.h>
#include <phonenumbers/phonenumberutil.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "phone_regions.h"

namespace maradune::analyzer {
namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

struct CandidateCase {
  std::string candidate;
  std::optional<std::string_view> region;  // the accepting region, if any
};

// Which numbers are valid, and how each region formats them, comes from the
// phone-number library's metadata; these expectations hold for
// libphonenumber 8.12.57 (Debian bookworm).
const std::vector<CandidateCase>& candidate_cases() {
  static const std::vector<CandidateCase> cases = {
      // A "+" number is accepted at the first region, whatever its country.
      {"+44 7400 123456", "US"},
      {"+44 20 7946 0958", "US"},
      {"+1 212-555-0100", "US"},
      {"+4420-7946-0958", "US"},  // grouping is not compared after a "+"
      {"+999 1234 5678", std::nullopt},   // no such calling code
      {"+44 7400 12345", std::nullopt},   // too short for GB
      // No calling code after the "+": the parser retries the digits with
      // each region's international prefix, which "00" matches for GB first.
      {"+0044 20 7946 0958", "GB"},
      // Bare ASCII digits: the first region where the number is valid.
      {"2125550100", "US"},
      {"07400123456", "GB"},
      {"11111111111", std::nullopt},
      // Separators: the digit grouping must equal the national format's.
      {"(212) 555-0100", "US"},
      {"212-555-0100", "US"},
      {"212.555.0100", "US"},
      {"212 555 0100", "US"},
      {"07400 123456", "GB"},
      {"030 12345678", "DE"},  // valid for GB first, but grouped as in DE
      {"212 5550 100", std::nullopt},
      {"0740 0123 456", std::nullopt},
      // A line break is no separator the parser accepts.
      {"212 555\n0100", std::nullopt},
      // Digits outside ASCII count only after a "+".
      {"+\u0664\u0664 \u0667\u0664\u0660\u0660 \u0661\u0662\u0663\u0664\u0665\u0666", "US"},
      {"\u0660\u0667\u0664\u0660\u0660 \u0661\u0662\u0663\u0664\u0665\u0666", std::nullopt},
      {"\u0660\u0667\u0664\u0660\u0660\u0661\u0662\u0663\u0664\u0665\u0666", std::nullopt},
      {"+\uff14\uff14 \uff17\uff14\uff10\uff10 \uff11\uff12\uff13\uff14\uff15\uff16", "US"},
      {"\uff10\uff17\uff14\uff10\uff10\uff11\uff12\uff13\uff14\uff15\uff16", std::nullopt},
      // Not numbers at all.
      {"2023-01-15", std::nullopt},
      {"192.168.100.200", std::nullopt},
      {"4111 1111 1111 1111", std::nullopt},
      {"1------2", std::nullopt},
      {"", std::nullopt},
  };
  return cases;
}

TEST(AcceptingRegionTest, DecidesEachCandidate) {
  for (const CandidateCase& c : candidate_cases()) {
    EXPECT_EQ(accepting_region(c.candidate, kPhoneRegions), c.region) << c.candidate;
  }
}

TEST(AcceptingRegionTest, TriesOnlyTheGivenRegionsInOrder) {
  constexpr std::string_view kGermanyFirst[] = {"DE", "GB", "US"};
  EXPECT_EQ(accepting_region("07400123456", kGermanyFirst), "DE");
  EXPECT_EQ(accepting_region("+44 7400 123456", kGermanyFirst), "DE");
  constexpr std::string_view kFranceOnly[] = {"FR"};
  EXPECT_EQ(accepting_region("07400 123456", kFranceOnly), std::nullopt);
  EXPECT_EQ(accepting_region("+44 7400 123456", std::span<const std::string_view>{}),
            std::nullopt);
}

TEST(AcceptingRegionTest, RefusesOverlongCandidatesUnparsed) {
  // Valid as written, however many spaces pad it, but the parser takes
  // quadratic time over its input.
  auto padded = [](std::size_t size) {
    std::string text = "212";
    text.append(size - 11, ' ');
    text += "555 0100";
    return text;
  };
  EXPECT_EQ(accepting_region(padded(kMaxPhoneCandidateBytes), kPhoneRegions), "US");
  EXPECT_EQ(accepting_region(padded(kMaxPhoneCandidateBytes + 1), kPhoneRegions), std::nullopt);
  EXPECT_EQ(accepting_region(std::string(100000, '5'), kPhoneRegions), std::nullopt);
}

TEST(AcceptingRegionTest, SurvivesMalformedText) {
  for (std::string_view text : {std::string_view("\xff\xfe 1234567", 10),
                                std::string_view("+\x80\x80\x80 1234567", 12),
                                std::string_view("0000\0 0000", 10)}) {
    EXPECT_EQ(accepting_region(text, kPhoneRegions), std::nullopt);
  }
}

// The shortcuts skip parses; they must never change an answer.
TEST(AcceptingRegionTest, ShortcutsGiveTheAnswerOfTryingEveryRegion) {
  std::vector<std::string> candidates;
  for (const CandidateCase& c : candidate_cases()) candidates.push_back(c.candidate);
  for (std::string_view extra :
       {"+0011 44 20 7946 0958", "+010 44 20 7946 0958", "+011 44 20 7946 0958",
        "+810 44 20 7946 0958", "+00 1", "+0 212 555 0100", "+1 (", "+44 (0)20 7946 0958",
        "+12125550100", "+800 1234 5678", "0044 20 7946 0958", "011 44 20 7946 0958",
        "1 212 555 0100", "(0)20 7946 0958", "+(44) 20 7946 0958", "(+44) 20"}) {
    candidates.emplace_back(extra);
  }
  // Deterministic pseudo-random shapes of digits and separators.
  std::uint32_t state = 12345;
  auto next = [&state](std::uint32_t bound) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % bound;
  };
  // Every region's example numbers, as people write them: in the national
  // and the international format, with other separators, and bare.
  const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
  for (std::string_view region : kPhoneRegions) {
    for (auto type : {PhoneNumberUtil::FIXED_LINE, PhoneNumberUtil::MOBILE}) {
      PhoneNumber example;
      if (!util.GetExampleNumberForType(std::string(region), type, &example)) continue;
      for (auto format : {PhoneNumberUtil::NATIONAL, PhoneNumberUtil::INTERNATIONAL}) {
        std::string written;
        util.Format(example, format, &written);
        candidates.push_back(written);
        std::string dashed = written;
        std::replace(dashed.begin(), dashed.end(), ' ', '-');
        candidates.push_back(dashed);
        std::string bare = written;
        util.NormalizeDigitsOnly(&bare);
        candidates.push_back(bare);
      }
    }
  }
  constexpr std::string_view kSeparators[] = {" ",  "-", ".", "(", ")", "\t", "\u00a0",
                                              "\n", "٣", "３"};
  for (int i = 0; i < 600; ++i) {
    std::string candidate;
    const std::uint32_t lead = next(4);
    if (lead == 0) candidate += "+";
    if (lead == 1) candidate += "(";
    if (lead == 2) candidate += next(2) == 0 ? "00" : "0";
    const std::uint32_t length = 6 + next(12);
    for (std::uint32_t k = 0; k < length; ++k) {
      if (k > 0 && next(4) == 0) candidate += kSeparators[next(std::size(kSeparators))];
      candidate += static_cast<char>('0' + next(10));
    }
    candidates.push_back(std::move(candidate));
  }
  for (const std::string& candidate : candidates) {
    EXPECT_EQ(accepting_region(candidate, kPhoneRegions, PhoneTrial::kShortcuts),
              accepting_region(candidate, kPhoneRegions, PhoneTrial::kEveryRegion))
        << candidate;
  }
}

}  // namespace
}  // namespace maradune::analyzer
