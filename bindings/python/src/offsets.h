#ifndef MARADUNE_PYTHON_OFFSETS_H_
#define MARADUNE_PYTHON_OFFSETS_H_

#include <cstdint>
#include <span>
#include <string_view>

namespace maradune::python {

// Replaces each byte offset into the well-formed UTF-8 `text`, in place, by
// the number of code points before it, so that it indexes the Python str.
// Returns false, leaving `offsets` unspecified, when an offset lies beyond
// the text or inside a character. One pass over the text; no per-byte table.
bool to_char_offsets(std::string_view text, std::span<std::uint64_t> offsets);

}  // namespace maradune::python

#endif  // MARADUNE_PYTHON_OFFSETS_H_
