#ifndef MARADUNE_ANALYZER_BUILTIN_RECOGNIZER_H_
#define MARADUNE_ANALYZER_BUILTIN_RECOGNIZER_H_

#include <string>
#include <utility>

#include "maradune/analyzer/recognizer.h"

namespace maradune::analyzer {

// What every built-in recognizer answers the same way: the name it was
// made with, the language "en", and that it runs whatever language a call
// asks for. The kinds derive from it and supply the rest.
class BuiltinRecognizer : public Recognizer {
 public:
  const std::string& name() const override { return name_; }
  const std::string& language() const override { return language_; }
  bool applies_to_all_languages() const override { return true; }

 protected:
  explicit BuiltinRecognizer(std::string name) : name_(std::move(name)), language_("en") {}

 private:
  std::string name_;
  std::string language_;
};

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_BUILTIN_RECOGNIZER_H_
