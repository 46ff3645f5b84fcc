#ifndef MARADUNE_ANONYMIZER_DETECTED_SPAN_H_
#define MARADUNE_ANONYMIZER_DETECTED_SPAN_H_

#include <cstdint>
#include <string>

namespace maradune::anonymizer {

// One span to anonymize. Offsets are byte offsets into the UTF-8 text,
// half-open; the engine refuses a span unless start <= end <= text size
// with both offsets on character boundaries.
struct DetectedSpan {
  std::string entity_type;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  double score = 0.0;  // decides between overlapping spans
};

}  // namespace maradune::anonymizer

#endif  // MARADUNE_ANONYMIZER_DETECTED_SPAN_H_
