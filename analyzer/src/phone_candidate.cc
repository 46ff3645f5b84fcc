#include "phone_candidate.h"

#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>

#include <algorithm>
#include <string>
#include <vector>

#include "maradune/analyzer/phone_recognizer.h"

namespace maradune::analyzer {
namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

// The library's singleton, built on first use. Its default logger discards
// every message, so nothing reaches stderr.
const PhoneNumberUtil& phone_util() {
  static const PhoneNumberUtil* const util = PhoneNumberUtil::GetInstance();
  return *util;
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// What the candidate's own text decides, the same for every region.
struct CandidateForm {
  explicit CandidateForm(std::string_view candidate)
      : plus(candidate.starts_with('+')),
        bare(std::all_of(candidate.begin(), candidate.end(),
                         [](char c) { return is_ascii_digit(c) || c == '+'; })),
        groups(digit_groups(candidate)) {}

  bool plus;                         // written with its calling code
  bool bare;                         // no separator at all
  std::vector<std::size_t> groups;   // lengths of its ASCII digit runs
};

// Whether `number`, parsed from a candidate of this form, confirms it.
bool confirms(const PhoneNumberUtil& util, const PhoneNumber& number, const CandidateForm& form) {
  if (!util.IsValidNumber(number)) return false;
  if (form.plus || form.bare) return true;
  std::string national;
  util.Format(number, PhoneNumberUtil::NATIONAL, &national);
  return digit_groups(national) == form.groups;
}

}  // namespace

std::optional<std::string_view> accepting_region(std::string_view candidate,
                                                 std::span<const std::string_view> regions,
                                                 PhoneTrial trial) {
  if (candidate.size() > kMaxPhoneCandidateBytes) return std::nullopt;
  const bool shortcuts = trial == PhoneTrial::kShortcuts;
  const CandidateForm form(candidate);
  // A national format always holds an ASCII digit, so a candidate with
  // separators but no ASCII digit matches no grouping.
  if (shortcuts && !form.plus && !form.bare && form.groups.empty()) return std::nullopt;

  const PhoneNumberUtil& util = phone_util();
  const std::string text(candidate);
  std::string digits;  // what the parser keeps of the text, once known viable
  for (std::size_t i = 0; i < regions.size(); ++i) {
    PhoneNumber number;
    const std::string& input = digits.empty() ? text : digits;
    const PhoneNumberUtil::ErrorType error = util.Parse(input, std::string(regions[i]), &number);
    if (error == PhoneNumberUtil::NO_PARSING_ERROR && confirms(util, number, form)) {
      return regions[i];
    }
    if (shortcuts && i == 0) {
      // The text's viability is tested before the region is consulted.
      if (error == PhoneNumberUtil::NOT_A_NUMBER) return std::nullopt;
      // After a "+" the calling code comes from the text and the region is
      // not consulted, unless no calling code follows the "+": then the
      // parser retries the digits with the region's international prefix.
      if (form.plus && error != PhoneNumberUtil::INVALID_COUNTRY_CODE_ERROR) return std::nullopt;
      // The text is now known to be a viable number. A candidate holds no
      // extension (that needs letters, "#" or ","), and every step of the
      // parse that depends on the region reads the number's digits (and its
      // leading "+") only, so parsing just those gives the same number at
      // about half the cost.
      std::string kept = text;
      util.NormalizeDigitsOnly(&kept);
      digits = form.plus ? "+" + kept : kept;
    }
  }
  return std::nullopt;
}

}  // namespace maradune::analyzer
