#ifndef MARADUNE_ANALYZER_PHONE_NATIONAL_FORMAT_H_
#define MARADUNE_ANALYZER_PHONE_NATIONAL_FORMAT_H_

#include <phonenumbers/phonemetadata.pb.h>
#include <phonenumbers/phonenumber.pb.h>

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace maradune::analyzer {

// The lengths of the ASCII digit runs of a written number, in order, one
// byte each.
using Grouping = std::string;

// One way a national format of the phone-number library's metadata writes
// the numbers it fits.
struct NationalWriting {
  // Every grouping it can give such a number (perhaps more).
  std::set<Grouping> groupings;
  // The count of digits it writes before the number, when after them it
  // writes all of the number's digits in order and no other digit; else
  // nullopt.
  std::optional<std::size_t> digits_before;
};

// The ways `format` writes a national number: as its format string says
// and, when it has a national prefix formatting rule, with that rule
// applied the way the library applies it. Nullopt when the format's pattern
// is not a row of digit groups such as "(\d{3})(\d{3,4})", or its format
// string cannot be read so.
std::optional<std::vector<NationalWriting>> national_writings(
    const i18n::phonenumbers::NumberFormat& format);

// Whether the national format that the library writes for `number` (what
// PhoneNumberUtil::Format gives with NATIONAL) has ASCII digit runs of the
// lengths `groups`, worked out from the metadata without formatting.
// Nullopt when the metadata cannot tell it exactly: the caller formats
// then. Thread-safe; a calling code's formats are read from the metadata on
// the code's first use.
std::optional<bool> national_grouping_is(const i18n::phonenumbers::PhoneNumber& number,
                                         const std::vector<std::size_t>& groups);

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_PHONE_NATIONAL_FORMAT_H_
