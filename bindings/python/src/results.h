#ifndef MARADUNE_PYTHON_RESULTS_H_
#define MARADUNE_PYTHON_RESULTS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "maradune/analyzer/detection.h"
#include "python_api.h"

namespace maradune::python {

// A new list with one dict per detection, in order, with the keys
// "entity_type", "start", "end", "score" in that order; "start" and "end"
// are code-point offsets into `text`, whose length in code points is
// `text_chars`. Null with an exception set on failure; a detection whose
// span is not on `text`'s character boundaries is an internal fault
// (PanicException).
PyObject* detections_to_list(std::string_view text, std::size_t text_chars,
                             const std::vector<analyzer::Detection>& detections);

// A new str holding `text` (UTF-8). Null with PanicException when the
// interpreter cannot create it.
PyObject* text_to_str(std::string_view text);

// A new list with one str per text, in order. Null with an exception set.
PyObject* texts_to_list(const std::vector<std::string>& texts);

}  // namespace maradune::python

#endif  // MARADUNE_PYTHON_RESULTS_H_
