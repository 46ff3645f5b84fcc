#ifndef MARADUNE_ANALYZER_UNICODE_CASE_H_
#define MARADUNE_ANALYZER_UNICODE_CASE_H_

#include <string>
#include <string_view>

namespace maradune::analyzer {

// Full Unicode lower-casing of UTF-8 text (final sigma included), with no
// language-specific rules whatever the process locale. The result may have
// another length than the input. Ill-formed input bytes are copied unchanged.
std::string unicode_lower(std::string_view text);

// Full Unicode upper-casing ("ß" becomes "SS"), with no language-specific
// rules. Ill-formed input bytes are copied unchanged.
std::string unicode_upper(std::string_view text);

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_UNICODE_CASE_H_
