#ifndef MARADUNE_ANALYZER_PHONE_CANDIDATE_H_
#define MARADUNE_ANALYZER_PHONE_CANDIDATE_H_

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace maradune::analyzer {

// The longest candidate that is parsed at all. The parser's running time
// grows with the square of its input's length, and no phone number is
// written this long.
inline constexpr std::size_t kMaxPhoneCandidateBytes = 250;

// Whether `accepting_region` may skip parses whose outcome cannot change its
// answer. Both settings give the same answer; the second exists to test that.
enum class PhoneTrial { kShortcuts, kEveryRegion };

// Decides one candidate (UTF-8; any bytes are safe). Returns the first
// region of `regions`, in order, for which the phone-number library parses
// `candidate` to a valid number and the candidate is written either with a
// leading "+", as ASCII digits only, or with the digit grouping of that
// number's national format (the same lengths of ASCII digit runs). Returns
// nullopt when no region does, and for a candidate longer than
// kMaxPhoneCandidateBytes. Thread-safe; the library is set up on first use.
std::optional<std::string_view> accepting_region(std::string_view candidate,
                                                 std::span<const std::string_view> regions,
                                                 PhoneTrial trial = PhoneTrial::kShortcuts);

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_PHONE_CANDIDATE_H_
