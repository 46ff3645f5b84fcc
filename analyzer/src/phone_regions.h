#ifndef MARADUNE_ANALYZER_PHONE_REGIONS_H_
#define MARADUNE_ANALYZER_PHONE_REGIONS_H_

#include <array>
#include <string_view>

namespace maradune::analyzer {

// The regions a phone candidate is tried for, in order: the first one for
// which it is confirmed names the detection's note.
inline constexpr std::array<std::string_view, 40> kPhoneRegions = {
    "US", "GB", "CA", "AU", "IE", "NZ", "ZA", "IN", "DE", "FR",  //
    "IT", "ES", "PT", "NL", "BE", "CH", "AT", "SE", "NO", "DK",  //
    "FI", "PL", "CZ", "RO", "HU", "GR", "TR", "RU", "IL", "BR",  //
    "MX", "AR", "JP", "CN", "KR", "SG", "MY", "PH", "ID", "TH",  //
};

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_PHONE_REGIONS_H_
