#ifndef MARADUNE_PYTHON_RESULTS_H_
#define MARADUNE_PYTHON_RESULTS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "maradune/analyzer/detection.h"
#include "python_api.h"

namespace maradune::python {

// What a result dict shows of one detection: 32 bytes where a detection
// takes 56 and its dict some 300. Offsets are in code points.
struct DetectionRow {
  analyzer::SharedString entity_type;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  double score = 0.0;
};

// Reduces `detections` (consumed, and released before this returns) to
// rows, their offsets turned into code-point offsets into `text`, whose
// length in code points is `text_chars`. Needs no interpreter lock and
// passes interruption points. False, with `rows` unspecified, when a
// detection's span is not on `text`'s character boundaries.
bool reduce_detections(std::string_view text, std::size_t text_chars,
                       std::vector<analyzer::Detection> detections,
                       std::vector<DetectionRow>* rows);

// A new list with one dict per row, in order, with the keys "entity_type",
// "start", "end", "score" in that order; dicts of one entity type share its
// str. Checks for pending signals every few thousand dicts. Null with an
// exception set on failure, the list and its dicts released.
PyObject* rows_to_list(const std::vector<DetectionRow>& rows);

// A new str holding `text` (UTF-8). Null with the interpreter's exception
// (MemoryError) when it cannot create it.
PyObject* text_to_str(std::string_view text);

// A new str holding `text` (UTF-8, consumed). A long text is decoded in
// pieces, with a check for pending signals after each, and released before
// the pieces are joined. Null with an exception set on failure.
PyObject* output_to_str(std::string text);

// A new list with one str per text, in order. Null with an exception set.
PyObject* texts_to_list(const std::vector<std::string>& texts);

}  // namespace maradune::python

#endif  // MARADUNE_PYTHON_RESULTS_H_
