#ifndef MARADUNE_ANALYZER_PHONE_CANDIDATE_H_
#define MARADUNE_ANALYZER_PHONE_CANDIDATE_H_

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "regex.h"

namespace maradune::analyzer {

// The pattern that picks candidates out of a text: digits with the usual
// separators, at least eight characters, beginning with "+", "(" or a digit
// and ending with a digit.
inline constexpr std::string_view kPhoneCandidatePattern = R"(\+?\(?\d[\d\-\.\s()]{6,}\d)";

// kPhoneCandidatePattern, compiled on first use and never destroyed, so
// threads still analysing at exit cannot see it go.
const Regex& phone_candidate_regex();

// The fewest characters a candidate holds: a digit, six more characters
// and a digit.
inline constexpr std::size_t kMinPhoneCandidateChars = 8;

// The longest candidate that is parsed at all. The parser's running time
// grows with the square of its input's length, and no phone number is
// written this long.
inline constexpr std::size_t kMaxPhoneCandidateBytes = 250;

// What deciding one candidate cost.
struct PhoneTrialStats {
  std::size_t parses = 0;  // calls of the library's parser
};

// Decides one candidate (UTF-8; any bytes are safe). Returns the first
// region of `regions`, in order, for which the phone-number library parses
// `candidate` to a valid number and the candidate is written either with a
// leading "+", as ASCII digits only, or with the digit grouping of that
// number's national format (the same lengths of ASCII digit runs). Returns
// nullopt when no region does, and for a candidate longer than
// kMaxPhoneCandidateBytes. Skips the parses that the library's metadata
// shows cannot confirm the candidate, and reads a candidate of plain digits
// from that metadata instead of parsing it. When `stats` is given, adds
// this call's cost to it. Thread-safe; the library and the shortcuts' rules
// are set up on first use.
std::optional<std::string_view> accepting_region(std::string_view candidate,
                                                 std::span<const std::string_view> regions,
                                                 PhoneTrialStats* stats = nullptr);

// Returns what accepting_region() returns, found the plain way: the
// library parses the candidate for one region after another and tests and
// formats each number itself. The reference the shortcuts are checked
// against, and what PhoneRecognizer::analyze() decides with.
std::optional<std::string_view> accepting_region_by_parsing(
    std::string_view candidate, std::span<const std::string_view> regions,
    PhoneTrialStats* stats = nullptr);

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_PHONE_CANDIDATE_H_
