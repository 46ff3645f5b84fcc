// Phone decisions checked against an independent implementation: the
// Python port of the phone-number library, run over the same metadata
// release by make_phone_oracle_cases.py.

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "phone_candidate.h"
#include "phone_regions.h"

namespace maradune::analyzer {
namespace {

struct OracleCase {
  std::string_view candidate;
  std::optional<std::string_view> region;
};

constexpr OracleCase kOracleCases[] = {
#include "phone_oracle_cases.inc"
};

TEST(PhoneOracleTest, BothTrialsDecideAsThePythonPortDoes) {
  for (const OracleCase& c : kOracleCases) {
    EXPECT_EQ(accepting_region(c.candidate, kPhoneRegions), c.region) << c.candidate;
  }
  // The plain path on every third case: it costs forty parses a candidate.
  for (std::size_t i = 0; i < std::size(kOracleCases); i += 3) {
    EXPECT_EQ(accepting_region_by_parsing(kOracleCases[i].candidate, kPhoneRegions),
              kOracleCases[i].region)
        << kOracleCases[i].candidate;
  }
}

}  // namespace
}  // namespace maradune::analyzer
