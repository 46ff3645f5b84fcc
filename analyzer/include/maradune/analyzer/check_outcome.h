#ifndef MARADUNE_ANALYZER_CHECK_OUTCOME_H_
#define MARADUNE_ANALYZER_CHECK_OUTCOME_H_

#include <cstdint>
#include <string_view>

namespace maradune::analyzer {

// What a check function says about one matched text.
enum class CheckOutcome : std::uint8_t {
  kInvalid = 0,       // the match is discarded
  kValid = 1,         // the match is kept with score 1.0
  kUndetermined = 2,  // the match keeps its pattern's score
};

// A check function: a plain, stateless function of the matched text (a
// slice of the analysed text). Total: every input yields an outcome.
using Validator = CheckOutcome (*)(std::string_view text);

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_CHECK_OUTCOME_H_
