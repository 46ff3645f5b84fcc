#ifndef MARADUNE_ANALYZER_RECOGNIZER_TABLE_H_
#define MARADUNE_ANALYZER_RECOGNIZER_TABLE_H_

#include <memory>
#include <string_view>
#include <vector>

#include "maradune/analyzer/check_outcome.h"
#include "maradune/analyzer/recognizer.h"

namespace maradune::analyzer {

// One row of a table of built-in pattern recognizers.
struct PatternRow {
  std::string_view name;
  std::string_view regex;
  double score;
};

struct RecognizerRow {
  std::string_view name;
  std::string_view entity_type;
  std::vector<PatternRow> patterns;
  Validator validator;  // null: no check function
  std::vector<std::string_view> context;
};

// Builds one PatternRecognizer per row, in order: its patterns compiled in
// their order, then its check function, then its context words. Throws
// InternalFault for the first pattern that does not compile.
std::vector<std::unique_ptr<Recognizer>> build_recognizers(const std::vector<RecognizerRow>& rows);

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_RECOGNIZER_TABLE_H_
