#include "country_recognizers.h"

#include "maradune/analyzer/country_checks.h"
#include "recognizer_table.h"

namespace maradune::analyzer {

const std::vector<RecognizerSpec>& country_recognizer_specs() {
  static const std::vector<RecognizerSpec>* specs = new std::vector<RecognizerSpec>{};
  return *specs;
}

std::vector<std::unique_ptr<Recognizer>> country_recognizers() {
  return build_recognizers(country_recognizer_specs());
}

}  // namespace maradune::analyzer
