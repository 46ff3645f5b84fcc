#ifndef MARADUNE_ANALYZER_PHONE_DIGITS_PARSER_H_
#define MARADUNE_ANALYZER_PHONE_DIGITS_PARSER_H_

#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>

#include <optional>
#include <string_view>

namespace maradune::analyzer {

// What the phone-number library's parser gives for one text: its error
// and, when that is NO_PARSING_ERROR, the number.
struct DigitsParse {
  i18n::phonenumbers::PhoneNumberUtil::ErrorType error;
  i18n::phonenumbers::PhoneNumber number;
};

// What PhoneNumberUtil::Parse(text, region, ...) gives, worked out from the
// library's metadata with precompiled patterns, for a text of at least three
// ASCII digits and nothing else, or "+" and at least three ASCII digits.
// Nullopt when the metadata cannot tell it exactly (a region it does not
// know, a pattern RE2 would read differently, a rewrite rule it cannot
// follow): the caller parses then. Thread-safe; a region's
// rules are read from the metadata on its first use.
std::optional<DigitsParse> parse_digits(std::string_view text, std::string_view region);

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_PHONE_DIGITS_PARSER_H_
