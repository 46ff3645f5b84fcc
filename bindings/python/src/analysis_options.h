#ifndef MARADUNE_PYTHON_ANALYSIS_OPTIONS_H_
#define MARADUNE_PYTHON_ANALYSIS_OPTIONS_H_

#include <optional>
#include <string>
#include <vector>

#include "maradune/analyzer/analyze_options.h"

namespace maradune::python {

// Every requested entity name in its full Unicode upper-case form ("ß"
// becomes "SS"), in order, duplicates and empty names kept. Absent stays
// absent.
std::optional<std::vector<std::string>> uppercase_entities(
    std::optional<std::vector<std::string>> entities);

// The options of one analysis from a call's arguments: the entity names
// upper-cased, absent lists empty, no lent recognizers, exact allow-list
// matching, no explanations.
analyzer::AnalyzeOptions make_analyze_options(std::optional<std::vector<std::string>> entities,
                                              std::optional<double> score_threshold,
                                              std::optional<std::vector<std::string>> allow_list,
                                              std::optional<std::vector<std::string>> context);

}  // namespace maradune::python

#endif  // MARADUNE_PYTHON_ANALYSIS_OPTIONS_H_
