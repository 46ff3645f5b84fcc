/*
 * Turns language-processing entities into detections. The constructor loads the fixed label table
 * into a hash map from label to a shared entity type, and builds one metadata map naming the
 * recognizer. analyze() walks the entities in their given order and keeps each one whose label is
 * mapped, whose type was asked for, and whose offsets cut the text cleanly. supported_entities()
 * reads the same map, so a row added to the table extends both.
 */
#include "ner_recognizer.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "maradune/base/contains.h"
#include "maradune/base/utf8.h"

namespace maradune::analyzer {
namespace {

struct LabelMapping {
  const char* label;
  const char* entity_type;
};

// Ten labels fold into five types; lookup is by the exact, case-sensitive label.
constexpr LabelMapping kLabelMap[] = {
    {"PERSON", "PERSON"},
    {"PER", "PERSON"},
    {"LOC", "LOCATION"},
    {"LOCATION", "LOCATION"},
    {"GPE", "LOCATION"},
    {"ORG", "ORGANIZATION"},
    {"ORGANIZATION", "ORGANIZATION"},
    {"NORP", "NRP"},
    {"DATE", "DATE_TIME"},
    {"TIME", "DATE_TIME"},
};

// An entity span is reported only when it is a well-formed span of the
// analysed text; a stage that reports anything else would otherwise hand
// the pipeline offsets it cannot cut the text at.
bool is_span_of(std::string_view text, uint64_t start, uint64_t end) {
  // The range checks run first, so the boundary tests only see offsets inside the text; an empty
  // span at a boundary passes.
  return start <= end && end <= text.size() && base::is_char_boundary(text, start) &&
         base::is_char_boundary(text, end);
}

}  // namespace

NerRecognizer::NerRecognizer()
    : BuiltinRecognizer("NerRecognizer"),
      metadata_(std::map<std::string, std::string>{{"recognizer_name", name()}}) {
  label_map_.reserve(std::size(kLabelMap));
  // If a label repeats, emplace keeps its first mapping.
  for (const LabelMapping& m : kLabelMap) label_map_.emplace(m.label, std::string(m.entity_type));
}

std::vector<std::string> NerRecognizer::supported_entities() const {
  std::vector<std::string> types;
  types.reserve(label_map_.size());
  for (const auto& [label, type] : label_map_) types.push_back(*type);
  std::sort(types.begin(), types.end());
  // For the table above this gives DATE_TIME, LOCATION, NRP, ORGANIZATION, PERSON.
  types.erase(std::unique(types.begin(), types.end()), types.end());
  return types;
}

std::vector<Detection> NerRecognizer::analyze(std::string_view text,
                                              const std::vector<std::string>& entities,
                                              const NlpOutput* nlp) const {
  std::vector<Detection> detections;
  if (nlp == nullptr) return detections;
  for (const NlpEntity& entity : nlp->entities) {
    auto mapped = label_map_.find(entity.label);
    if (mapped == label_map_.end()) continue;
    const SharedString& type = mapped->second;
    if (!base::contains(entities, type.get())) continue;
    if (!is_span_of(text, entity.start, entity.end)) continue;
    Detection d;
    d.entity_type = type;
    d.metadata = metadata_;
    d.start = entity.start;
    d.end = entity.end;
    d.score = entity.score;
    detections.push_back(std::move(d));
  }
  return detections;
}

}  // namespace maradune::analyzer
