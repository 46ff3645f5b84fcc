#include <memory>
#include <utility>

#include "country_recognizers.h"
#include "general_recognizers.h"
#include "maradune/analyzer/analyzer_engine.h"
#include "maradune/analyzer/default_nlp_engine.h"
#include "maradune/analyzer/ner_recognizer.h"
#include "maradune/analyzer/phone_recognizer.h"

namespace maradune::analyzer {

// The default engine's registry order decides ties between detections that
// are equal on every sort key: general recognizers, country recognizers,
// phone numbers, then the named-entity recognizer.
AnalyzerEngine::AnalyzerEngine() {
  recognizers = general_recognizers();
  for (auto& r : country_recognizers()) recognizers.push_back(std::move(r));
  recognizers.push_back(std::make_unique<PhoneRecognizer>());
  recognizers.push_back(std::make_unique<NerRecognizer>());
  nlp_engines.emplace("*", std::make_unique<DefaultNlpEngine>());
}

}  // namespace maradune::analyzer
