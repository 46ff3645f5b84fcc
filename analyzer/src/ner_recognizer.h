#ifndef MARADUNE_ANALYZER_NER_RECOGNIZER_H_
#define MARADUNE_ANALYZER_NER_RECOGNIZER_H_

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "builtin_recognizer.h"

namespace maradune::analyzer {

// Turns the labelled entities of the language-processing output into
// detections through a fixed map from label to entity type. Each detection
// keeps its entity's span and score; an entity whose span is not a span of
// the analysed text (end beyond it, end before start, or an offset inside a
// character) is skipped.
class NerRecognizer : public BuiltinRecognizer {
 public:
  // "NerRecognizer" with the built-in label map.
  NerRecognizer();

  // The map's entity types, sorted by bytes, without duplicates.
  std::vector<std::string> supported_entities() const override;
  std::vector<Detection> analyze(std::string_view text, const std::vector<std::string>& entities,
                                 const NlpOutput* nlp) const override;

 private:
  // Entity types and metadata are shared by the detections made from them.
  std::unordered_map<std::string, SharedString> label_map_;
  Shared<std::map<std::string, std::string>> metadata_;
};

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_NER_RECOGNIZER_H_
