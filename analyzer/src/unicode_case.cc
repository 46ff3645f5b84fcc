#include "maradune/analyzer/unicode_case.h"

#include <unicode/ucasemap.h>
#include <unicode/utypes.h>

#include <memory>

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

std::string map_case(std::string_view text, CaseFunction fn) {
  if (text.empty()) return {};
  const UCaseMap* map = root_case_map();
  if (map == nullptr) return std::string(text);
  UErrorCode status = U_ZERO_ERROR;
  // A case mapping grows a text at most threefold.
  std::string out(text.size() * 3 + 4, '\0');
  while (true) {
    status = U_ZERO_ERROR;
    int32_t n = fn(map, out.data(), static_cast<int32_t>(out.size()), text.data(),
                   static_cast<int32_t>(text.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(static_cast<size_t>(n));
      continue;
    }
    if (U_FAILURE(status)) return std::string(text);
    out.resize(static_cast<size_t>(n));
    return out;
  }
}

}  // namespace

std::string unicode_lower(std::string_view text) { return map_case(text, ucasemap_utf8ToLower); }

std::string unicode_upper(std::string_view text) { return map_case(text, ucasemap_utf8ToUpper); }

}  // namespace maradune::analyzer
