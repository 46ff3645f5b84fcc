#include "default_engine.h"

#include <utility>

#include "country_recognizers.h"
#include "default_nlp_engine.h"
#include "general_recognizers.h"
#include "maradune/analyzer/analyzer_engine.h"
#include "ner_recognizer.h"
#include "phone_recognizer.h"

namespace maradune::analyzer {

// The registry order decides ties between detections that are equal on
// every sort key: general recognizers, country recognizers, phone numbers,
// then the named-entity recognizer.
std::vector<std::unique_ptr<Recognizer>> default_recognizers() {
  std::vector<std::unique_ptr<Recognizer>> recognizers = general_recognizers();
  for (auto& r : country_recognizers()) recognizers.push_back(std::move(r));
  recognizers.push_back(std::make_unique<PhoneRecognizer>());
  recognizers.push_back(std::make_unique<NerRecognizer>());
  return recognizers;
}

std::map<std::string, std::unique_ptr<NlpEngine>> default_nlp_engines() {
  std::map<std::string, std::unique_ptr<NlpEngine>> stages;
  stages.emplace("*", std::make_unique<DefaultNlpEngine>());
  return stages;
}

AnalyzerEngine::AnalyzerEngine() : AnalyzerEngine(default_recognizers(), default_nlp_engines()) {}

}  // namespace maradune::analyzer
