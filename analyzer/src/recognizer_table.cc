/*
 * Turns a table of rows into pattern recognizers, one per row in row order, each built from its
 * patterns, optional validator and context words.
 */
#include "recognizer_table.h"

#include <string>
#include <utility>

#include "pattern_recognizer.h"

namespace maradune::analyzer {

std::vector<std::unique_ptr<Recognizer>> build_recognizers(const std::vector<RecognizerRow>& rows) {
  std::vector<std::unique_ptr<Recognizer>> built;
  built.reserve(rows.size());
  for (const RecognizerRow& row : rows) {
    std::vector<Pattern> patterns;
    patterns.reserve(row.patterns.size());
    for (const PatternRow& p : row.patterns) {
      patterns.emplace_back(std::string(p.name), p.regex, p.score);
    }
    PatternRecognizer recognizer(std::string(row.name), std::string(row.entity_type),
                                 std::move(patterns));
    // A null validator is skipped, which leaves the recognizer without a check function.
    if (row.validator != nullptr) recognizer.set_validator(row.validator);
    // The recognizer is moved into with_context, so its validator has to be set beforehand.
    built.push_back(std::make_unique<PatternRecognizer>(
        std::move(recognizer).with_context(row.context)));
  }
  return built;
}

}  // namespace maradune::analyzer
