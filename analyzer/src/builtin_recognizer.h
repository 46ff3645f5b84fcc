#ifndef MARADUNE_ANALYZER_BUILTIN_RECOGNIZER_H_
#define MARADUNE_ANALYZER_BUILTIN_RECOGNIZER_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "maradune/analyzer/recognizer.h"
#include "search_plan.h"

namespace maradune::analyzer {

// What every built-in recognizer answers the same way: the name it was
// made with, the language "en", and that it runs whatever language a call
// asks for. The kinds derive from it and supply the rest, and say what
// their searches need so that a call's SearchPlan can narrow them.
class BuiltinRecognizer : public Recognizer {
 public:
  const std::string& name() const override { return name_; }
  const std::string& language() const override { return language_; }
  bool applies_to_all_languages() const override { return true; }

  // What each search analyze() runs needs of a text; empty (the default)
  // for a recognizer that no text rules out.
  virtual std::vector<PatternNeeds> searches() const { return {}; }

  // Returns exactly what analyze(text, entities, nlp) returns, searching
  // only where `plan` (made for `text`) says matches can lie. The default
  // runs analyze().
  virtual std::vector<Detection> analyze_planned(std::string_view text,
                                                 const std::vector<std::string>& entities,
                                                 const NlpOutput* nlp, SearchPlan& /*plan*/) const {
    return analyze(text, entities, nlp);
  }

 protected:
  explicit BuiltinRecognizer(std::string name) : name_(std::move(name)), language_("en") {}

 private:
  std::string name_;
  std::string language_;
};

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_BUILTIN_RECOGNIZER_H_
