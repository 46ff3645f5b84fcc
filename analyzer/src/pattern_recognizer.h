#ifndef MARADUNE_ANALYZER_PATTERN_RECOGNIZER_H_
#define MARADUNE_ANALYZER_PATTERN_RECOGNIZER_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "builtin_recognizer.h"
#include "maradune/analyzer/check_outcome.h"
#include "pattern.h"
#include "regex.h"

namespace maradune::analyzer {

// Finds one entity type by scored patterns, optionally confirmed by a check
// function, and optionally by a list of literal words matched as whole
// words regardless of case. Of its own matches it keeps none that lies
// inside another of equal or higher score. Built-in only: nothing derives
// from it.
class PatternRecognizer final : public BuiltinRecognizer {
 public:
  // Language "en", no context words, no word list, no check function,
  // word-list score 1.0.
  PatternRecognizer(std::string name, std::string entity_type, std::vector<Pattern> patterns);

  // Replaces the context words by copies of `words`, in order.
  PatternRecognizer&& with_context(const std::vector<std::string_view>& words) &&;

  void set_validator(Validator validator) { validator_ = validator; }
  // Compiles the words' pattern here, once; a list that does not compile
  // finds nothing.
  void set_word_list(std::vector<std::string> words);
  void set_word_list_score(double score) { word_list_score_ = score; }

  const std::string& entity_type() const { return *entity_type_; }
  const std::vector<Pattern>& patterns() const { return patterns_; }
  const std::vector<std::string>& context() const { return *context_; }
  const std::vector<std::string>& word_list() const { return word_list_; }
  std::optional<Validator> validator() const { return validator_; }
  double word_list_score() const { return word_list_score_; }

  // Recognizer:
  std::vector<std::string> supported_entities() const override { return {*entity_type_}; }
  std::vector<Detection> analyze(std::string_view text, const std::vector<std::string>& entities,
                                 const NlpOutput* nlp) const override;

  // BuiltinRecognizer: one search per pattern, in order, then the word
  // list's when there is one.
  std::vector<PatternNeeds> searches() const override;
  std::vector<Detection> analyze_planned(std::string_view text,
                                         const std::vector<std::string>& entities,
                                         const NlpOutput* nlp, SearchPlan& plan) const override;

 private:
  // The detections of `text`, each pattern searched where `plan` says
  // (the whole text when there is no plan).
  std::vector<Detection> find(std::string_view text, SearchPlan* plan) const;

  SharedString entity_type_;
  std::vector<Pattern> patterns_;
  std::vector<PatternNeeds> needs_;  // per pattern
  // What detections of each pattern say of their making, in pattern order:
  // one explanation for a match the check function confirmed, one for any
  // other; detections share them.
  struct PatternExplanations {
    Shared<MatchExplanation> valid, undetermined;
  };
  std::vector<PatternExplanations> explanations_;
  Shared<std::vector<std::string>> context_;
  std::vector<std::string> word_list_;
  std::optional<Regex> word_list_regex_;  // set when word_list_ is not empty
  std::optional<Validator> validator_;
  double word_list_score_ = 1.0;
};

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_PATTERN_RECOGNIZER_H_
