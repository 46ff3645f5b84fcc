#ifndef MARADUNE_ANALYZER_DEFAULT_NLP_ENGINE_H_
#define MARADUNE_ANALYZER_DEFAULT_NLP_ENGINE_H_

#include <string_view>
#include <unordered_set>

#include "maradune/analyzer/nlp_engine.h"

namespace maradune::analyzer {

// The 34 built-in English stop words, in a set sized for them; membership
// is by exact bytes.
std::unordered_set<std::string_view> default_stop_words();

// The built-in stage: splits a text into word tokens (runs of "_",
// Alphabetic, Nd, Nl and No characters) with their lower-cased forms and
// stop-word flags. Ill-formed UTF-8 bytes separate tokens and belong to
// none. Reports no entities. The tokens borrow from the text and from the
// output (see Token), so both must outlive them.
class DefaultNlpEngine : public NlpEngine {
 public:
  DefaultNlpEngine();

  NlpOutput process(std::string_view text, std::string_view language) const override;
  bool is_ready() const override { return true; }

 private:
  std::unordered_set<std::string_view> stop_words_;
};

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_DEFAULT_NLP_ENGINE_H_
