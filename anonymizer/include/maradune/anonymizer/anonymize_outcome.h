#ifndef MARADUNE_ANONYMIZER_ANONYMIZE_OUTCOME_H_
#define MARADUNE_ANONYMIZER_ANONYMIZE_OUTCOME_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace maradune::anonymizer {

// The record of one replacement. Offsets are byte offsets into the OUTPUT
// text, half-open.
struct AnonymizedItem {
  std::optional<double> score;  // the span's score; always set by the engine
  std::string entity_type;
  std::string text;           // the replacement
  std::string operator_name;  // the operator applied
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};

struct AnonymizeOutcome {
  std::string text;                           // the anonymized text
  std::vector<AnonymizedItem> replacements;   // by start, descending
};

}  // namespace maradune::anonymizer

#endif  // MARADUNE_ANONYMIZER_ANONYMIZE_OUTCOME_H_
