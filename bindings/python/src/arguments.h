#ifndef MARADUNE_PYTHON_ARGUMENTS_H_
#define MARADUNE_PYTHON_ARGUMENTS_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "call_shape.h"

namespace maradune::python {

// Conversions of one bound argument (parameter `index` of `bound`) into the
// value a body receives. Each returns true on success; on failure it returns
// false with the exception set, carrying the note "while processing
// '{parameter name}'" when the exception supports add_note. Text views stay
// valid while `bound` holds its arguments.

// Required str (or str subclass), strict UTF-8.
bool extract_text(const BoundArguments& bound, std::size_t index, std::string_view* out);

// A str, or `fallback` when the argument is absent. None is refused.
bool extract_text_or(const BoundArguments& bound, std::size_t index, std::string_view fallback,
                     std::string_view* out);

// A str, or nothing when the argument is absent or None.
bool extract_optional_text(const BoundArguments& bound, std::size_t index,
                           std::optional<std::string_view>* out);

// Anything the interpreter's float conversion accepts, or nothing when the
// argument is absent or None.
bool extract_optional_number(const BoundArguments& bound, std::size_t index,
                             std::optional<double>* out);

// A sequence (not a str) whose items are all str, in iteration order, or
// nothing when the argument is absent or None.
bool extract_optional_text_list(const BoundArguments& bound, std::size_t index,
                                std::optional<std::vector<std::string>>* out);

}  // namespace maradune::python

#endif  // MARADUNE_PYTHON_ARGUMENTS_H_
