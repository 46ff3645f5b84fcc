#ifndef MARADUNE_ANALYZER_PHONE_VALIDITY_H_
#define MARADUNE_ANALYZER_PHONE_VALIDITY_H_

#include <phonenumbers/phonenumber.pb.h>

#include <optional>

namespace maradune::analyzer {

// Whether the phone-number library finds `number` valid (what
// PhoneNumberUtil::IsValidNumber answers), worked out from the metadata:
// by each number type's lengths by leading digits, and by its pattern
// where those cannot settle it. Nullopt when the metadata cannot tell it
// exactly: the caller asks the library then. Thread-safe; the tables and
// patterns are read from the metadata on first use.
std::optional<bool> number_is_valid(const i18n::phonenumbers::PhoneNumber& number);

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_PHONE_VALIDITY_H_
