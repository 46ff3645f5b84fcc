#ifndef MARADUNE_ANALYZER_PATTERN_H_
#define MARADUNE_ANALYZER_PATTERN_H_

#include <string>
#include <string_view>

#include "regex.h"

namespace maradune::analyzer {

// One named, scored regular expression.
class Pattern {
 public:
  // Compiles `regex`. Throws InternalFault with the message
  // "invalid pattern `{name}`: {error}" when it does not compile.
  Pattern(std::string name, std::string_view regex, double score);

  const std::string& name() const { return name_; }
  const Regex& regex() const { return regex_; }
  double score() const { return score_; }

 private:
  std::string name_;
  Regex regex_;
  double score_;
};

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_PATTERN_H_
