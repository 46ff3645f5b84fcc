/*
 * Turns the optional arguments of an analyze call into engine AnalyzeOptions, moving the lists in,
 * upper-casing entity names, fixing allow-list matching to exact mode and turning explanations
 * off.
 */
#include "analysis_options.h"

#include <utility>

#include "maradune/analyzer/unicode_case.h"

namespace maradune::python {

std::optional<std::vector<std::string>> uppercase_entities(
    std::optional<std::vector<std::string>> entities) {
  if (entities) {
    // Upper-casing with unicode_upper means a name given in any letter case reaches the engine in
    // one form.
    for (std::string& name : *entities) name = analyzer::unicode_upper(name);
  }
  return entities;
}

analyzer::AnalyzeOptions make_analyze_options(std::optional<std::vector<std::string>> entities,
                                              std::optional<double> score_threshold,
                                              std::optional<std::vector<std::string>> allow_list,
                                              std::optional<std::vector<std::string>> context) {
  analyzer::AnalyzeOptions options;
  options.score_threshold = score_threshold;
  // An absent list leaves the option's default in place, while score_threshold is copied as an
  // optional either way.
  if (allow_list) options.allow_list = std::move(*allow_list);
  if (context) options.context = std::move(*context);
  options.entities = uppercase_entities(std::move(entities));
  options.allow_list_mode = analyzer::AllowListMode::kExact;
  // No result shows how a detection was made.
  options.explain = false;
  return options;
}

}  // namespace maradune::python
