#include "phone_candidate.h"

#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <string>
#include <vector>

#include "maradune/base/ascii.h"
#include "maradune/analyzer/internal_fault.h"
#include "maradune/base/utf8.h"
#include "phone_digits_parser.h"
#include "phone_recognizer.h"
#include "phone_national_format.h"
#include "phone_region_filter.h"
#include "phone_regions.h"
#include "phone_validity.h"

namespace maradune::analyzer {
namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

using base::is_ascii_digit;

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

// Counts the parses it makes. The library's singleton is built on first
// use, which candidates the shortcuts decide never reach; its default
// logger discards every message, so nothing reaches stderr.
class Parser {
 public:
  // `shortcuts`: whether to read from the metadata what it tells exactly,
  // rather than ask the library.
  Parser(bool shortcuts, PhoneTrialStats* stats) : shortcuts_(shortcuts), stats_(stats) {}

  PhoneNumberUtil::ErrorType parse(const std::string& text, std::string_view region,
                                   PhoneNumber* number) const {
    if (shortcuts_) {
      if (std::optional<DigitsParse> known = parse_digits(text, region)) {
        number->Swap(&known->number);
        return known->error;
      }
    }
    if (stats_ != nullptr) ++stats_->parses;
    return util().Parse(text, std::string(region), number);
  }

  // Whether `number`, parsed from a candidate of this form, confirms it.
  // The grouping is tested first: it costs less than validity, and the
  // numbers that amounts and dates parse to are often valid somewhere. The
  // shortcuts read both from the metadata where that tells them exactly.
  bool confirms(const PhoneNumber& number, const CandidateForm& form) const {
    if (!form.plus && !form.bare && !grouped_as(number, form.groups)) return false;
    if (shortcuts_) {
      if (const std::optional<bool> valid = number_is_valid(number)) return *valid;
    }
    return util().IsValidNumber(number);
  }

  // Whether `digits` (ASCII) begin with a calling code the library knows,
  // as its parser reads one after a "+": not from a leading 0, at most
  // three digits.
  bool calling_code_follows(std::string_view digits) const {
    if (digits.empty() || digits[0] == '0') return false;
    int code = 0;
    for (std::size_t i = 0; i < 3 && i < digits.size(); ++i) {
      code = code * 10 + (digits[i] - '0');
      std::string region;
      util().GetRegionCodeForCountryCode(code, &region);
      if (region != "ZZ") return true;
    }
    return false;
  }

  // The digits the parser keeps of a candidate that reads as digits, all
  // of them ASCII.
  std::string digits(std::string_view candidate) const {
    std::string kept;
    if (base::is_ascii(candidate)) {
      std::copy_if(candidate.begin(), candidate.end(), std::back_inserter(kept), is_ascii_digit);
    } else {
      kept.assign(candidate);
      util().NormalizeDigitsOnly(&kept);
    }
    return kept;
  }

 private:
  bool grouped_as(const PhoneNumber& number, const std::vector<std::size_t>& groups) const {
    if (shortcuts_) {
      if (const std::optional<bool> known = national_grouping_is(number, groups)) return *known;
    }
    std::string national;
    util().Format(number, PhoneNumberUtil::NATIONAL, &national);
    return digit_groups(national) == groups;
  }

  static const PhoneNumberUtil& util() { return *PhoneNumberUtil::GetInstance(); }

  bool shortcuts_;
  PhoneTrialStats* stats_;
};

// Whether the parser reads `candidate` as its leading "+" (if any) and its
// digits and nothing else: no letters (keypad digits, extension marks), no
// later "+", none of the marks that end a number or start an extension.
// Only such candidates take the shortcuts; the candidate pattern yields no
// other kind.
bool reads_as_digits(std::string_view candidate) {
  constexpr std::string_view kSeparators = "()-.";
  // The ASCII members of the classes below, tested without decoding.
  constexpr std::string_view kAsciiAllowed = "()-.0123456789 \t\n\v\f\r";
  const auto size = static_cast<int32_t>(candidate.size());
  int32_t i = candidate.starts_with('+') ? 1 : 0;
  while (i < size) {
    const char byte = candidate[static_cast<std::size_t>(i)];
    if (static_cast<unsigned char>(byte) < 0x80) {
      if (kAsciiAllowed.find(byte) == std::string_view::npos) return false;
      ++i;
      continue;
    }
    UChar32 c;
    U8_NEXT(candidate.data(), i, size, c);
    if (c < 0) return false;
    const bool allowed = (c < 0x80 && kSeparators.find(static_cast<char>(c)) != std::string_view::npos) ||
                         u_charType(c) == U_DECIMAL_DIGIT_NUMBER || u_isUWhiteSpace(c);
    if (!allowed) return false;
  }
  return true;
}

// Whether the parser is sure to find `candidate` a viable number whatever
// the region: after an optional leading "+", nothing but ASCII digits and
// the separators " -.()", which the parser counts as punctuation, with at
// least three digits. Then its digits may be parsed in its place from the
// first parse on. Other candidates learn it from their first parse.
bool surely_viable(std::string_view candidate) {
  constexpr std::string_view kPunctuation = " -.()";
  std::size_t digits = 0;
  for (std::size_t i = candidate.starts_with('+') ? 1 : 0; i < candidate.size(); ++i) {
    const char c = candidate[i];
    if (is_ascii_digit(c)) {
      ++digits;
    } else if (kPunctuation.find(c) == std::string_view::npos) {
      return false;
    }
  }
  return digits >= 3;
}

// Where `regions[i]` stands in kPhoneRegions, or npos.
std::size_t listed_index(std::span<const std::string_view> regions, std::size_t i) {
  if (regions.data() == kPhoneRegions.data()) return i;
  const auto found = std::find(kPhoneRegions.begin(), kPhoneRegions.end(), regions[i]);
  return found == kPhoneRegions.end() ? std::string_view::npos
                                      : static_cast<std::size_t>(found - kPhoneRegions.begin());
}

// The first of `regions` for which `parser` parses `candidate` to a number
// that confirms it, trying each in turn.
std::optional<std::string_view> first_confirming(const Parser& parser, std::string_view candidate,
                                                 std::span<const std::string_view> regions) {
  const CandidateForm form(candidate);
  const std::string text(candidate);
  for (std::string_view region : regions) {
    PhoneNumber number;
    if (parser.parse(text, region, &number) == PhoneNumberUtil::NO_PARSING_ERROR &&
        parser.confirms(number, form)) {
      return region;
    }
  }
  return std::nullopt;
}

}  // namespace

const Regex& phone_candidate_regex() {
  static const Regex* const regex = [] {
    auto* compiled = new Regex(kPhoneCandidatePattern);
    if (!compiled->ok()) throw InternalFault("valid candidate regex: " + compiled->error());
    return compiled;
  }();
  return *regex;
}

std::optional<std::string_view> accepting_region_by_parsing(
    std::string_view candidate, std::span<const std::string_view> regions, PhoneTrialStats* stats) {
  if (candidate.size() > kMaxPhoneCandidateBytes) return std::nullopt;
  return first_confirming(Parser(/*shortcuts=*/false, stats), candidate, regions);
}

std::optional<std::string_view> accepting_region(std::string_view candidate,
                                                 std::span<const std::string_view> regions,
                                                 PhoneTrialStats* stats) {
  if (candidate.size() > kMaxPhoneCandidateBytes) return std::nullopt;
  const Parser parser(/*shortcuts=*/true, stats);
  if (!reads_as_digits(candidate)) return first_confirming(parser, candidate, regions);
  const CandidateForm form(candidate);
  const std::string text(candidate);

  // A national format always holds an ASCII digit, so a candidate with
  // separators but no ASCII digit matches no grouping.
  if (!form.plus && !form.bare && form.groups.empty()) return std::nullopt;

  // Every step of the parse that depends on the region reads the number's
  // digits (and its leading "+") only. Once the text is known to be a
  // viable number, parsing just those gives the same number at about half
  // the cost.
  const std::string digits = parser.digits(candidate);
  const std::string digits_as_written = form.plus ? "+" + digits : digits;
  bool viable = surely_viable(candidate);
  std::size_t next = 0;
  if (form.plus) {
    if (regions.empty()) return std::nullopt;
    PhoneNumber number;
    const PhoneNumberUtil::ErrorType error =
        parser.parse(viable ? digits_as_written : text, regions[0], &number);
    if (error == PhoneNumberUtil::NO_PARSING_ERROR && parser.confirms(number, form)) {
      return regions[0];
    }
    // The text's viability is tested before the region is consulted.
    if (error == PhoneNumberUtil::NOT_A_NUMBER) return std::nullopt;
    // After a "+" the calling code comes from the text and the region is
    // not consulted, unless no known calling code follows the "+": then the
    // parser retries the digits as if dialled in the region, stripping the
    // region's own international prefix, and another region may succeed.
    if (parser.calling_code_follows(digits)) return std::nullopt;
    viable = true;
    next = 1;
  }

  const PhoneRegionFilter::Query filter = PhoneRegionFilter::instance().query(
      digits, form.plus || form.bare ? nullptr : &form.groups);
  for (std::size_t i = next; i < regions.size(); ++i) {
    const std::size_t listed = listed_index(regions, i);
    if (listed != std::string_view::npos && !filter.possible(listed)) continue;
    PhoneNumber number;
    const PhoneNumberUtil::ErrorType error =
        parser.parse(viable ? digits_as_written : text, regions[i], &number);
    if (error == PhoneNumberUtil::NO_PARSING_ERROR && parser.confirms(number, form)) {
      return regions[i];
    }
    // The text's viability is tested before the region is consulted.
    if (error == PhoneNumberUtil::NOT_A_NUMBER) return std::nullopt;
    viable = true;
  }
  return std::nullopt;
}

}  // namespace maradune::analyzer
