#ifndef MARADUNE_PYTHON_OFFSETS_H_
#define MARADUNE_PYTHON_OFFSETS_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace maradune::python {

// Replaces each byte offset into the well-formed UTF-8 `text`, in place, by
// the number of code points before it, so that it indexes the Python str.
// `text_chars` must be the number of code points of `text` (the str's
// length). Returns false, leaving `offsets` unspecified, when an offset
// lies beyond the text or inside a character.
//
// An ASCII text is not read at all. Otherwise offsets in ascending order
// (a result's, span after span) cost one walk from the text's start to the
// last of them and no allocation; other orders are sorted first.
bool to_char_offsets(std::string_view text, std::size_t text_chars,
                     std::span<std::uint64_t> offsets);

}  // namespace maradune::python

#endif  // MARADUNE_PYTHON_OFFSETS_H_
