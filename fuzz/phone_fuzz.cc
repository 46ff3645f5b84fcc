// The phone recognizer's decision on one candidate: the shortcut trial must
// give the same region as trying every region, for any bytes and any
// region list drawn from the recognizer's own. Where the metadata alone
// parses the candidate for a region, it must parse it as the library does.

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

using maradune::analyzer::accepting_region;
using maradune::analyzer::accepting_region_by_parsing;
using maradune::analyzer::kPhoneRegions;
using maradune::analyzer::parse_digits;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::vector<std::string_view> regions(kPhoneRegions.begin(), kPhoneRegions.end());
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
      kPhoneRegions[input.ConsumeIntegralInRange<std::size_t>(0, kPhoneRegions.size() - 1)];
  const std::string candidate = input.ConsumeRemainingBytesAsString();
  if (const auto known = parse_digits(candidate, parse_region)) {
    i18n::phonenumbers::PhoneNumber number;
    const auto error = i18n::phonenumbers::PhoneNumberUtil::GetInstance()->Parse(
        candidate, std::string(parse_region), &number);
    FUZZ_CHECK(known->error == error);
    FUZZ_CHECK(error != i18n::phonenumbers::PhoneNumberUtil::NO_PARSING_ERROR ||
               known->number.SerializeAsString() == number.SerializeAsString());
  }
  const auto fast = accepting_region(candidate, regions);
  const auto full = accepting_region_by_parsing(candidate, regions);
  FUZZ_CHECK(fast == full);
  return 0;
}
