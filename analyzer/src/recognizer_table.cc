#include "recognizer_table.h"

#include <string>
#include <utility>

#include "maradune/analyzer/pattern_recognizer.h"

namespace maradune::analyzer {

std::vector<std::unique_ptr<Recognizer>> build_recognizers(const std::vector<RecognizerSpec>& specs) {
  std::vector<std::unique_ptr<Recognizer>> built;
  built.reserve(specs.size());
  for (const RecognizerSpec& spec : specs) {
    std::vector<Pattern> patterns;
    patterns.reserve(spec.patterns.size());
    for (const PatternSpec& p : spec.patterns) {
      patterns.emplace_back(std::string(p.name), p.regex, p.score);
    }
    PatternRecognizer recognizer(std::string(spec.name), std::string(spec.entity_type),
                                 std::move(patterns));
    if (spec.validator != nullptr) recognizer.set_validator(spec.validator);
    built.push_back(std::make_unique<PatternRecognizer>(
        std::move(recognizer).with_context(spec.context)));
  }
  return built;
}

}  // namespace maradune::analyzer
