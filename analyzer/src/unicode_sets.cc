#include "unicode_sets.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "maradune/base/white_space.h"

namespace maradune::analyzer {
namespace {

icu::UnicodeSet* frozen_set(const char16_t* pattern) {
  UErrorCode status = U_ZERO_ERROR;
  auto* set = new icu::UnicodeSet(icu::UnicodeString(pattern), status);
  // The patterns are fixed; ICU's own data cannot fail to provide them.
  if (U_FAILURE(status)) set->clear();
  set->freeze();
  return set;
}

}  // namespace

const icu::UnicodeSet& word_chars() {
  static const icu::UnicodeSet* set =
      frozen_set(u"[[:Alphabetic:][:M:][:Nd:][:Pc:][:Join_Control:]]");
  return *set;
}

const icu::UnicodeSet& digit_chars() {
  static const icu::UnicodeSet* set = frozen_set(u"[:Nd:]");
  return *set;
}

// From the White_Space list the anonymizer trims with, so that the two
// libraries cannot disagree on what a space is.
const icu::UnicodeSet& space_chars() {
  static const icu::UnicodeSet* set = [] {
    auto* spaces = new icu::UnicodeSet();
    for (const base::CodePointRange& r : base::white_space_ranges()) {
      spaces->add(static_cast<UChar32>(r.first), static_cast<UChar32>(r.last));
    }
    spaces->freeze();
    return spaces;
  }();
  return *set;
}

bool is_word_char(UChar32 c) { return word_chars().contains(c); }

}  // namespace maradune::analyzer
