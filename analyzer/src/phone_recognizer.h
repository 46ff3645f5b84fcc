#ifndef MARADUNE_ANALYZER_PHONE_RECOGNIZER_H_
#define MARADUNE_ANALYZER_PHONE_RECOGNIZER_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "builtin_recognizer.h"

namespace maradune::analyzer {

// The lengths of the maximal runs of ASCII digits in `text`, left to right.
std::vector<std::size_t> digit_groups(std::string_view text);

// How a phone candidate is decided. kShortcuts skips the parses that the
// phone-number library's metadata shows cannot confirm it, and reads a
// candidate of plain digits from that metadata instead of parsing it;
// kEveryRegion parses for one region after another until one confirms it,
// and exists to check the shortcuts against. Both give the same answer for
// every text.
enum class PhoneTrial { kShortcuts, kEveryRegion };

// Finds phone numbers: candidates picked by a fixed pattern, each confirmed
// by parsing it for one region after another (40 regions, in order) and
// checking validity and, for candidates written with separators, the digit
// grouping of the number's national format. Reports "PHONE_NUMBER" with
// score 0.75. Keeps nothing of a text after the call that reads it.
class PhoneRecognizer : public BuiltinRecognizer {
 public:
  explicit PhoneRecognizer(PhoneTrial trial = PhoneTrial::kShortcuts);

  std::vector<std::string> supported_entities() const override { return {entity_type_}; }
  std::vector<Detection> analyze(std::string_view text, const std::vector<std::string>& entities,
                                 const NlpOutput* nlp) const override;

  const std::vector<std::string>& context() const { return context_; }

 private:
  std::string entity_type_;
  std::vector<std::string> context_;
  double score_;
  PhoneTrial trial_;
};

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_PHONE_RECOGNIZER_H_
