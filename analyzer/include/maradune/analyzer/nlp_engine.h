#ifndef MARADUNE_ANALYZER_NLP_ENGINE_H_
#define MARADUNE_ANALYZER_NLP_ENGINE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace maradune::analyzer {

// One token of the analysed text. Offsets are byte offsets, half-open.
struct Token {
  std::string text;       // the exact slice of the input
  std::string lowercase;  // full Unicode lower case of `text`
  std::string annotation;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  bool is_stop_word = false;
};

// A labelled span reported by a language-processing stage.
struct NlpEntity {
  std::string label;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  double score = 0.0;
};

// What a stage reports for one text. Tokens are in text order, never
// overlap, and each has start < end.
struct NlpOutput {
  std::vector<Token> tokens;
  std::vector<NlpEntity> entities;
  std::string language;
};

// The language-processing stage: run once per analysis, before any
// recognizer. Implementations are immutable after construction and may be
// called from several threads at once.
class NlpEngine {
 public:
  virtual ~NlpEngine() = default;

  // Tokenizes `text` (UTF-8) and reports entities. Never fails.
  virtual NlpOutput process(std::string_view text, std::string_view language) const = 0;

  // Whether the stage can process.
  virtual bool is_ready() const = 0;
};

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_NLP_ENGINE_H_
