#include "maradune/analyzer/unicode_case.h"

#include <unicode/ucasemap.h>
#include <unicode/utypes.h>

#include <memory>

#include "maradune/base/utf8.h"
#include "unicode_case_pieces.h"

namespace maradune::analyzer {
namespace {

using CaseFunction = int32_t (*)(const UCaseMap*, char*, int32_t, const char*, int32_t,
                                 UErrorCode*);

struct CaseMapCloser {
  void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

// One mapper per thread: opening one costs more than mapping a word. The
// root locale "" keeps the mapping free of language rules whatever the
// process locale says.
const UCaseMap* root_case_map() {
  thread_local std::unique_ptr<UCaseMap, CaseMapCloser> map = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCaseMap, CaseMapCloser> opened(ucasemap_open("", 0, &status));
    if (U_FAILURE(status)) opened.reset();
    return opened;
  }();
  return map.get();
}

// Maps one piece short enough for ICU's 32-bit lengths, appending to `out`.
void map_piece(const UCaseMap* map, std::string_view piece, CaseFunction fn, std::string* out) {
  const size_t at = out->size();
  // A case mapping grows a text at most threefold.
  out->resize(at + piece.size() * 3 + 4);
  UErrorCode status = U_ZERO_ERROR;
  int32_t n = fn(map, out->data() + at, static_cast<int32_t>(out->size() - at), piece.data(),
                 static_cast<int32_t>(piece.size()), &status);
  if (U_FAILURE(status)) {
    out->resize(at);
    out->append(piece);
    return;
  }
  out->resize(at + static_cast<size_t>(n));
}

std::string map_case(std::string_view text, CaseFunction fn) {
  if (text.empty()) return {};
  const UCaseMap* map = root_case_map();
  if (map == nullptr) return std::string(text);
  constexpr size_t kPiece = size_t{1} << 28;
  std::string out;
  while (!text.empty()) {
    size_t end = case_piece_end(text, kPiece);
    map_piece(map, text.substr(0, end), fn, &out);
    text.remove_prefix(end);
  }
  return out;
}

}  // namespace

size_t case_piece_end(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text.size();
  size_t space = text.rfind(' ', limit);
  if (space != std::string_view::npos && limit - space < 4096) return space + 1;
  const size_t end = base::floor_char_boundary(text, limit);
  // No character starts within the limit only in a run of continuation
  // bytes, which is ill-formed wherever it is cut.
  return end > 0 ? end : limit;
}

std::string unicode_lower(std::string_view text) { return map_case(text, ucasemap_utf8ToLower); }

std::string unicode_upper(std::string_view text) { return map_case(text, ucasemap_utf8ToUpper); }

}  // namespace maradune::analyzer
