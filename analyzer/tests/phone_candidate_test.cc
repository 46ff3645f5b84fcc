#include "phone_candidate.h"

#include <gtest/gtest.h>
#include <phonenumbers/phonenumberutil.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <thread>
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

// Deterministic pseudo-random numbers, the same on every run.
class Lcg {
 public:
  explicit Lcg(std::uint32_t seed) : state_(seed) {}
  std::uint32_t next(std::uint32_t bound) {
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 8) % bound;
  }
  std::string digits(std::uint32_t count) {
    std::string out;
    for (std::uint32_t i = 0; i < count; ++i) out += static_cast<char>('0' + next(10));
    return out;
  }

 private:
  std::uint32_t state_;
};

std::string replaced(std::string text, char from, std::string_view to) {
  std::string out;
  for (char c : text) {
    if (c == from) {
      out += to;
    } else {
      out += c;
    }
  }
  return out;
}

// The library's example numbers of `region`, written the ways people and
// programs write them: national and international formats, E.164, with
// other separators, bare, after international prefixes (with and without
// a "+") and as dialled from abroad.
void add_writings(const PhoneNumberUtil& util, const PhoneNumber& number, bool every_writing,
                  Lcg& random, std::vector<std::string>* out) {
  std::string national, international, e164;
  util.Format(number, PhoneNumberUtil::NATIONAL, &national);
  util.Format(number, PhoneNumberUtil::INTERNATIONAL, &international);
  util.Format(number, PhoneNumberUtil::E164, &e164);
  out->push_back(national);
  out->push_back(international);
  if (!every_writing) return;
  std::string significant;
  util.GetNationalSignificantNumber(number, &significant);
  const std::string code = std::to_string(number.country_code());
  std::string bare_national = national;
  util.NormalizeDigitsOnly(&bare_national);
  for (const std::string& written :
       {e164, bare_national, international.substr(1), code + significant,
        "00" + code + significant, "011 " + code + " " + significant, "810" + code + significant,
        "+0" + code + significant, "0" + significant, "1" + significant, code + "0" + significant,
        "(" + national, replaced(national, ' ', "-"), replaced(national, ' ', "."),
        replaced(international, ' ', "-"), replaced(international, ' ', "")}) {
    out->push_back(written);
  }
  constexpr std::string_view kSeparators[] = {" ", "-", ".", "(", ")", " (", ") ", "\u00a0", "\n"};
  std::string reseparated;
  for (char c : national) {
    if (c == ' ' || c == '-') {
      reseparated += kSeparators[random.next(std::size(kSeparators))];
    } else {
      reseparated += c;
    }
  }
  out->push_back(reseparated);
  // The national grouping with a national prefix that is none: the
  // prefix's place holds a digit the parser keeps.
  const std::size_t first_digit = national.find_first_of("0123456789");
  if (first_digit != std::string::npos && national[first_digit] == '0') {
    std::string unprefixed = national;
    unprefixed[first_digit] = '5';
    out->push_back(unprefixed);
  }
  const std::string_view abroad = kPhoneRegions[random.next(kPhoneRegions.size())];
  std::string dialled;
  util.FormatOutOfCountryCallingNumber(number, std::string(abroad), &dialled);
  out->push_back(dialled);
}

// Candidates for comparing the shortcuts with the plain path: the cases
// above; every region's example numbers in many writings (the listed
// regions' numbers of every type, other regions' fixed and mobile numbers
// in fewer writings); and generated text of the kinds the candidate pattern
// meets most: random digit runs, dates, amounts, card-like groups, numbers
// after prefixes, with mixed separators and digits of other scripts.
const std::vector<std::string>& comparison_candidates() {
  static const std::vector<std::string> candidates = [] {
    std::vector<std::string> out;
    for (const CandidateCase& c : candidate_cases()) out.push_back(c.candidate);
    for (std::string_view extra :
         {"+0011 44 20 7946 0958", "+010 44 20 7946 0958", "+011 44 20 7946 0958",
          "+810 44 20 7946 0958", "+00 1", "+0 212 555 0100", "+1 (", "+44 (0)20 7946 0958",
          "+12125550100", "+800 1234 5678", "0044 20 7946 0958", "011 44 20 7946 0958",
          "1 212 555 0100", "(0)20 7946 0958", "+(44) 20 7946 0958", "(+44) 20",
          "54 9 11 1234 5678", "54 11 15 1234 5678", "011 15 1234 5678", "0 11 15-1234-5678",
          "90 12 11 2345 6789", "0 12 11 2345 6789", "55 0 12 11 2345 6789", "8 800 555 3535",
          // Two or three digits among separators: the fewest a viable number has.
          "(12) 3", "(1) 2", "1.2", "+1-2", "+1-2-3", "+(1)(2)(3)", "+12", "+123", "((12))",
          "(1)(2)(3)(4)(5)(6)(7)(8)"}) {
      out.emplace_back(extra);
    }
    const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
    Lcg random(2024);
    std::set<std::string> regions;
    util.GetSupportedRegions(&regions);
    for (const std::string& region : regions) {
      const bool listed = std::find(kPhoneRegions.begin(), kPhoneRegions.end(), region) !=
                          kPhoneRegions.end();
      for (int type = PhoneNumberUtil::FIXED_LINE; type <= PhoneNumberUtil::VOICEMAIL; ++type) {
        const bool common =
            type == PhoneNumberUtil::FIXED_LINE || type == PhoneNumberUtil::MOBILE;
        if (!listed && !common) continue;
        PhoneNumber example;
        if (!util.GetExampleNumberForType(
                region, static_cast<PhoneNumberUtil::PhoneNumberType>(type), &example)) {
          continue;
        }
        add_writings(util, example, listed && common, random, &out);
      }
    }
    constexpr std::string_view kSeparators[] = {" ",  "-", ".", "(", ")", "\t", "\u00a0",
                                                "\n", "٣", "３"};
    constexpr std::string_view kLeads[] = {"+", "(", "0", "00", "011", "810", "010", "1", "8", "54",
                                           "55", "06", "90"};
    for (int i = 0; i < 2400; ++i) {
      std::string candidate;
      switch (random.next(6)) {
        case 0:  // digits and separators at random, after a lead
          candidate = kLeads[random.next(std::size(kLeads))];
          for (std::uint32_t k = 0, length = 6 + random.next(12); k < length; ++k) {
            if (k > 0 && random.next(4) == 0) {
              candidate += kSeparators[random.next(std::size(kSeparators))];
            }
            candidate += static_cast<char>('0' + random.next(10));
          }
          break;
        case 1:  // bare digit runs
          candidate = random.digits(7 + random.next(12));
          break;
        case 2:  // dates
          candidate = random.next(2) == 0
                          ? std::to_string(1900 + random.next(200)) + "-" + random.digits(2) +
                                "-" + random.digits(2)
                          : random.digits(2) + "." + random.digits(2) + "." +
                                std::to_string(1900 + random.next(200));
          break;
        case 3:  // card-like groups
          for (int group = 0; group < 4; ++group) {
            if (group > 0) candidate += random.next(2) == 0 ? " " : "-";
            candidate += random.digits(4);
          }
          break;
        case 4:  // amounts and numbered items
          candidate = random.digits(1 + random.next(6)) + "." + random.digits(2 + random.next(2));
          if (candidate.size() < 8) candidate = random.digits(3) + " " + candidate;
          break;
        default: {  // groups the way national formats write them
          const std::uint32_t groups = 2 + random.next(3);
          if (random.next(3) == 0) candidate = "0";
          for (std::uint32_t group = 0; group < groups; ++group) {
            if (group > 0) candidate += kSeparators[random.next(3)];
            candidate += random.digits(2 + random.next(3));
          }
          break;
        }
      }
      out.push_back(std::move(candidate));
    }
    return out;
  }();
  return candidates;
}

// The shortcuts skip parses; they must never change an answer.
TEST(AcceptingRegionTest, ShortcutsGiveTheAnswerOfTryingEveryRegion) {
  std::size_t accepted = 0;
  PhoneTrialStats shortcuts;
  PhoneTrialStats plain;
  for (const std::string& candidate : comparison_candidates()) {
    const std::optional<std::string_view> region =
        accepting_region_by_parsing(candidate, kPhoneRegions, &plain);
    EXPECT_EQ(accepting_region(candidate, kPhoneRegions, &shortcuts), region) << candidate;
    if (region) ++accepted;
  }
  // The comparison means something only if both kinds of answer are common.
  const std::size_t count = comparison_candidates().size();
  EXPECT_GT(accepted, count / 4);
  EXPECT_LT(accepted, count * 3 / 4);
  // And the shortcuts pay: about one parse per candidate (at least one for
  // each accepted one), against one per region tried by the plain path.
  EXPECT_LT(shortcuts.parses, count * 3 / 2);
  EXPECT_GT(plain.parses, count * 15);
}

// With one region at a time, every region that can confirm a candidate is
// tested, not only the first in the list: the shortcuts must hold for any
// list of regions in any order.
TEST(AcceptingRegionTest, ShortcutsHoldForEachRegionAlone) {
  const std::vector<std::string>& candidates = comparison_candidates();
  for (std::size_t i = 0; i < candidates.size(); i += 11) {
    for (std::size_t r = 0; r < kPhoneRegions.size(); ++r) {
      const std::span<const std::string_view> alone(&kPhoneRegions[r], 1);
      EXPECT_EQ(accepting_region(candidates[i], alone),
                accepting_region_by_parsing(candidates[i], alone))
          << candidates[i] << " for " << kPhoneRegions[r];
    }
  }
}

// `number` in groups of two to four digits, as national formats write
// them, separated by spaces or hyphens.
std::string grouped(std::string_view number, Lcg& random) {
  std::string out;
  for (std::size_t at = 0; at < number.size();) {
    const std::size_t run = std::min<std::size_t>(2 + random.next(3), number.size() - at);
    if (at > 0) out += random.next(2) == 0 ? " " : "-";
    out += number.substr(at, run);
    at += run;
  }
  return out;
}

// Decides candidates both ways, expects the same answers and counts them.
class Agreement {
 public:
  void check(const std::string& candidate) {
    const std::optional<std::string_view> region =
        accepting_region_by_parsing(candidate, kPhoneRegions);
    EXPECT_EQ(accepting_region(candidate, kPhoneRegions), region) << candidate;
    if (region) ++accepted_;
    ++count_;
  }

  // Both kinds of answer are common, or the comparison means little.
  void expect_both_common() const {
    EXPECT_GT(accepted_, count_ / 10);
    EXPECT_LT(accepted_, count_ * 9 / 10);
  }

 private:
  std::size_t accepted_ = 0;
  std::size_t count_ = 0;
};

// The shortcuts look regions up by a candidate's count of digits and its
// first two digits: every count a number is written with, every leading
// pair (national and international prefixes among them), bare, after a
// "+" and grouped, must be decided as the plain path decides it.
TEST(AcceptingRegionTest, EveryDigitCountAndLeadingPairAgrees) {
  Lcg random(77);
  Agreement agreement;
  for (std::uint32_t digits = 7; digits <= 17; ++digits) {
    for (int pair = 0; pair < 100; ++pair) {
      const std::string number =
          std::string{static_cast<char>('0' + pair / 10), static_cast<char>('0' + pair % 10)} +
          random.digits(digits - 2);
      for (const std::string& candidate : {number, "+" + number, grouped(number, random)}) {
        agreement.check(candidate);
      }
    }
  }
  agreement.expect_both_common();
}

// The shortcuts settle a national number by its length and first three
// digits: every leading triple, bare, after a national prefix and grouped,
// at the lengths most numbers have, must be decided as the plain path
// decides it.
TEST(AcceptingRegionTest, EveryLeadingTripleAgrees) {
  Lcg random(303);
  Agreement agreement;
  for (int triple = 0; triple < 1000; ++triple) {
    const std::string number = std::to_string(1000 + triple).substr(1) +
                               random.digits(5 + random.next(4));
    for (const std::string& candidate : {number, "0" + number, grouped(number, random)}) {
      agreement.check(candidate);
    }
  }
  agreement.expect_both_common();
}

// The shortcuts' rules are shared by every thread and partly built on
// first need; threads deciding at once must get the answers one thread gets.
TEST(AcceptingRegionTest, ThreadsDecideAsOneThreadDoes) {
  const std::vector<std::string>& candidates = comparison_candidates();
  std::vector<std::optional<std::string_view>> expected;
  for (const std::string& candidate : candidates) {
    expected.push_back(accepting_region(candidate, kPhoneRegions));
  }
  std::vector<std::size_t> mismatches(8, 0);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < mismatches.size(); ++t) {
    threads.emplace_back([&, t] {
      // Each thread starts elsewhere, so that they meet on different work.
      for (std::size_t k = 0; k < candidates.size(); ++k) {
        const std::size_t i = (k + t * candidates.size() / 8) % candidates.size();
        if (accepting_region(candidates[i], kPhoneRegions) != expected[i]) ++mismatches[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<std::size_t>(8, 0));
}

// The candidate pattern never yields letters, "#", "," or a "+" after the
// first character, but the parser reads them (as keypad digits, extension
// marks, a calling code): such texts must be decided as the plain path
// decides them.
TEST(AcceptingRegionTest, TextsBeyondTheCandidatePatternAgreeToo) {
  const CandidateCase cases[] = {
      {"020 7946 0958 x123", "GB"},   // extension
      {"030 12345678 x2", "DE"},
      {"030 1234 5678 x2", "IT"},
      {"(030) 12345678 ext 2", "DE"},
      {"07400 123456#", "NO"},
      {"07400,123456", "NO"},
      {"07400 FLOWERS", std::nullopt},  // letters read as keypad digits
      {"1-800-FLOWERS", std::nullopt},
      {"ABC 020 7946 0958", "GB"},
      {"(+44) 20 7946 0958", std::nullopt},  // "+" after the first character
      {"+44 20 7946 0958 x12", "US"},
      {"212-555-0100;ext=1", "US"},
      {"tel:+44-20-7946-0958", std::nullopt},
      {"\uff0b44 20 7946 0958", std::nullopt},  // a full-width plus is no "+"
      {"\uff0b44 7400 123456", std::nullopt},
  };
  for (const CandidateCase& c : cases) {
    EXPECT_EQ(accepting_region_by_parsing(c.candidate, kPhoneRegions), c.region) << c.candidate;
    EXPECT_EQ(accepting_region(c.candidate, kPhoneRegions), c.region) << c.candidate;
  }
}

// After "+0" no calling code can follow, so the parser strips each
// region's own international prefix instead: "00" for GB, a carrier's
// "00xx" for BR and KR. The first region tried says nothing of the others.
TEST(AcceptingRegionTest, PlusWithoutCallingCodeTriesEveryRegion) {
  const struct {
    std::string_view candidate;
    std::vector<std::string_view> regions;
  } cases[] = {
      {"+009920235322204", {"GB", "BR"}},
      {"+0094907.7040090", {"GB", "KR"}},
      {"+009920235322204", {"BR", "GB"}},
      {"+0099202353222", {"US", "GB", "BR", "KR"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(accepting_region(c.candidate, c.regions),
              accepting_region_by_parsing(c.candidate, c.regions))
        << c.candidate << " over " << c.regions.front() << "...";
  }
  EXPECT_EQ(
      accepting_region_by_parsing("+009920235322204", std::vector<std::string_view>{"GB", "BR"}),
      "BR");
}

TEST(AcceptingRegionTest, ShortcutsParseRarely) {
  struct Case {
    std::string candidate;
    std::size_t parses;
  };
  const Case cases[] = {
      {"2023-01-15", 0},            // a date
      {"15.03.2024", 0},
      {"4111 1111 1111 1111", 0},   // a card number
      {"192.168.100.200", 0},
      // An amount: valid as a German number, whose national format would
      // add a "0" the candidate does not have.
      {"47362.09", 0},
      // Digits read from the metadata alone, accepted or not.
      {"(212) 555-0100", 0},        // accepted at the first region
      {"+44 20 7946 0958", 0},      // a "+" decides without the region
      {"07400 123456", 0},          // only GB can give this grouping
      {"2125550100", 0},
      // A tab is no separator to the parser: only it can say the text is
      // not a number.
      {"212\t555 0100", 1},
  };
  for (const Case& c : cases) {
    PhoneTrialStats stats;
    accepting_region(c.candidate, kPhoneRegions, &stats);
    EXPECT_EQ(stats.parses, c.parses) << c.candidate;
  }
}

}  // namespace
}  // namespace maradune::analyzer
