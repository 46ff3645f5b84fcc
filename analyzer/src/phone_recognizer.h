#ifndef MARADUNE_ANALYZER_PHONE_RECOGNIZER_H_
#define MARADUNE_ANALYZER_PHONE_RECOGNIZER_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "builtin_recognizer.h"
#include "digit_windows.h"
#include "regex.h"

namespace maradune::analyzer {

// The lengths of the maximal runs of ASCII digits in `text`, left to right.
std::vector<std::size_t> digit_groups(std::string_view text);

// Finds phone numbers: candidates picked by a fixed pattern, each confirmed
// by parsing it for one region after another (40 regions, in order) and
// checking validity and, for candidates written with separators, the digit
// grouping of the number's national format. Reports "PHONE_NUMBER" with
// score 0.75. Keeps nothing of a text after the call that reads it.
// Built-in only: nothing derives from it.
//
// analyze() is the plain way, the reference for the engine's: every
// candidate of the whole text, parsed for one region after another. The
// planned search finds the same numbers around the text's digits and skips
// the parses that the library's metadata shows cannot confirm a candidate.
class PhoneRecognizer final : public BuiltinRecognizer {
 public:
  PhoneRecognizer();

  std::vector<std::string> supported_entities() const override { return {entity_type_}; }
  std::vector<Detection> analyze(std::string_view text, const std::vector<std::string>& entities,
                                 const NlpOutput* nlp) const override;

  // BuiltinRecognizer: one search, whose candidates hold a digit each and
  // lie in the runs of candidate characters around the text's digits.
  std::vector<PatternNeeds> searches() const override;
  std::vector<Detection> analyze_planned(std::string_view text,
                                         const std::vector<std::string>& entities,
                                         const NlpOutput* nlp, SearchPlan& plan) const override;

  // Returns what analyze(text, {"PHONE_NUMBER"}, nullptr) returns, found
  // by searching only around `digits`: stretches of `text` that together
  // hold every digit of it, as phone_windows() takes them.
  std::vector<Detection> analyze_around_digits(std::string_view text,
                                               const TextRanges& digits) const;

  const std::vector<std::string>& context() const { return context_; }

 private:
  // The phone numbers among the candidates in `text`, searched for in
  // `windows` when given (as Regex::for_each_match_in takes them) and
  // decided with the metadata's shortcuts, else in the whole text and
  // decided by parsing.
  std::vector<Detection> find(std::string_view text,
                              const std::vector<Regex::Window>* windows) const;

  std::string entity_type_;
  std::vector<std::string> context_;
  double score_;
};

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_PHONE_RECOGNIZER_H_
