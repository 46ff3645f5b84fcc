// The phone recognizer's decision on the candidates its pattern picks: the
// shortcut trial must give the same region as trying every region, for
// any region list drawn from the recognizer's own. Where the metadata
// alone parses a candidate for a region, it must parse it as the library
// does.
//
// The input is read as text the candidate pattern can match in: its bytes
// that are ASCII digits, "+", "(", ")", "-", "." or space stand for
// themselves, every other byte for another digit, another script's digit
// or white space. Only the pattern's matches are decided, as the
// recognizer decides only those; other bytes would spend the parser's
// time on what never reaches it.

#include <fuzzer/FuzzedDataProvider.h>
#include <phonenumbers/phonenumberutil.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "phone_candidate.h"
#include "phone_digits_parser.h"
#include "phone_regions.h"

namespace {

namespace an = maradune::analyzer;

// What the other bytes stand for, by their value modulo the table's size.
constexpr std::string_view kStandIns[] = {"0",      "1",      "2",      "3",      "4",      "5",
                                          "6",      "7",      "8",      "9",      " ",      "-",
                                          "\t",     "\n",     "\r",     "\u00A0", "\u2003", "\u3000",
                                          "\u0663", "\u0669", "\uFF14", "\uFF10", "\u0967", "\u09EA"};

// The most input bytes read: candidates of up to kMaxPhoneCandidateBytes
// and a little past it, which are refused unparsed.
constexpr std::size_t kMostBytes = 300;
// The most candidates decided per input; each may take 80 parses.
constexpr int kMostCandidates = 4;

std::string candidate_text(std::string_view bytes) {
  constexpr std::string_view kThemselves = "0123456789+()-. ";
  std::string text;
  for (char c : bytes) {
    if (kThemselves.find(c) != std::string_view::npos) {
      text.push_back(c);
    } else {
      text.append(kStandIns[static_cast<unsigned char>(c) % std::size(kStandIns)]);
    }
  }
  return text;
}

void check_candidate(std::string_view candidate, std::span<const std::string_view> regions,
                     std::string_view parse_region) {
  const std::string text(candidate);
  if (const auto known = an::parse_digits(text, parse_region)) {
    i18n::phonenumbers::PhoneNumber number;
    const auto error =
        i18n::phonenumbers::PhoneNumberUtil::GetInstance()->Parse(text, std::string(parse_region), &number);
    FUZZ_CHECK(known->error == error);
    FUZZ_CHECK(error != i18n::phonenumbers::PhoneNumberUtil::NO_PARSING_ERROR ||
               known->number.SerializeAsString() == number.SerializeAsString());
  }
  const auto fast = an::accepting_region(candidate, regions);
  const auto full = an::accepting_region_by_parsing(candidate, regions);
  FUZZ_CHECK(fast == full);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::vector<std::string_view> regions(an::kPhoneRegions.begin(), an::kPhoneRegions.end());
  if (input.ConsumeBool()) {
    // A shuffled subset, so the order-dependent shortcuts are exercised too.
    std::vector<std::string_view> picked;
    const std::size_t count = input.ConsumeIntegralInRange<std::size_t>(0, 6);
    for (std::size_t i = 0; i < count; ++i) {
      picked.push_back(regions[input.ConsumeIntegralInRange<std::size_t>(0, regions.size() - 1)]);
    }
    regions = std::move(picked);
  }
  const std::string_view parse_region =
      an::kPhoneRegions[input.ConsumeIntegralInRange<std::size_t>(0, an::kPhoneRegions.size() - 1)];
  const std::string text = candidate_text(input.ConsumeBytesAsString(kMostBytes));

  int decided = 0;
  an::phone_candidate_regex().for_each_match(text, [&](const an::Regex::Match& m) {
    if (decided++ < kMostCandidates) {
      check_candidate(std::string_view(text).substr(m.start, m.end - m.start), regions, parse_region);
    }
  });
  return 0;
}
