#ifndef MARADUNE_ANALYZER_NLP_ENGINE_H_
#define MARADUNE_ANALYZER_NLP_ENGINE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "maradune/analyzer/shared.h"

namespace maradune::analyzer {

// One token of the analysed text. Offsets are byte offsets, half-open.
// The texts are borrowed, not copied: `text` from the analysed text,
// `lowercase` and `annotation` from that text, static data or the output
// that holds the token. They stay valid while the analysed text and that
// output (or a copy of it) do.
struct Token {
  std::string_view text;       // the exact slice of the input
  std::string_view lowercase;  // full Unicode lower case of `text`
  std::string_view annotation;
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
  // Storage for token texts that are not slices of the analysed text (such
  // as lower-cased forms that differ from it); copies of the output share it.
  SharedString token_texts;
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
