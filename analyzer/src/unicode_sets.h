#ifndef MARADUNE_ANALYZER_UNICODE_SETS_H_
#define MARADUNE_ANALYZER_UNICODE_SETS_H_

#include <unicode/uniset.h>

namespace maradune::analyzer {

// The character sets behind the pattern classes, built once per process
// from ICU's character data and frozen (read-only, safe to share).

// \w: Alphabetic, Mark, Decimal_Number, Connector_Punctuation, Join_Control.
const icu::UnicodeSet& word_chars();

// \d: Decimal_Number.
const icu::UnicodeSet& digit_chars();

// \s: White_Space.
const icu::UnicodeSet& space_chars();

// True when the code point `c` is a \w character.
bool is_word_char(UChar32 c);

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_UNICODE_SETS_H_
