#ifndef MARADUNE_ANALYZER_UNICODE_CASE_PIECES_H_
#define MARADUNE_ANALYZER_UNICODE_CASE_PIECES_H_

#include <cstddef>
#include <string_view>

namespace maradune::analyzer {

// Case mapping goes through ICU in pieces short enough for its 32-bit
// lengths. Where to end the first piece of `text` when it may hold at most
// `limit` (at least 4) bytes: text.size() when all of it fits; else after a space
// close to the limit, so that no word (and no final-sigma rule) is cut;
// else at the last character start within the limit. Always more than
// zero for non-empty text, so that the pieces advance even through a long
// run of ill-formed bytes.
std::size_t case_piece_end(std::string_view text, std::size_t limit);

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_UNICODE_CASE_PIECES_H_
