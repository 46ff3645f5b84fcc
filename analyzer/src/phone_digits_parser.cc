#include "phone_digits_parser.h"

#include <phonenumbers/phonemetadata.pb.h>
#include <re2/re2.h>

#include <algorithm>
#include <bitset>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "phone_metadata.h"

namespace maradune::analyzer {
namespace {

using i18n::phonenumbers::PhoneMetadata;
using i18n::phonenumbers::PhoneMetadataCollection;
using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;
using ErrorType = PhoneNumberUtil::ErrorType;
using ValidationResult = PhoneNumberUtil::ValidationResult;

// The parser's bounds on what it reads and on a national number's length.
constexpr std::size_t kMaxInputBytes = 250;
constexpr std::size_t kMinNationalLength = 2;
constexpr std::size_t kMaxNationalLength = 17;
constexpr std::size_t kMaxCallingCodeDigits = 3;

// The length of the library's match of `re` at the start of `text` (what
// its Consume takes off), or npos when there is none. Both engines prefer
// the same match among alternatives, so for plain patterns the lengths agree.
std::size_t consumed(const RE2& re, std::string_view text) {
  re2::StringPiece match;
  if (!re.Match(text, 0, text.size(), RE2::ANCHOR_START, &match, 1)) return std::string_view::npos;
  return match.size();
}

// What parsing reads of one region's metadata.
struct ParseRules {
  bool readable = false;
  int calling_code = 0;
  std::string calling_code_text;
  std::unique_ptr<RE2> international_prefix;
  std::unique_ptr<RE2> national_prefix;  // null when the region has none
  std::string transform;                 // how a captured prefix rewrites the number
  std::unique_ptr<RE2> general;          // null when the pattern is empty
  std::vector<int> lengths;              // possible lengths, ascending
  std::vector<int> local_lengths;

  explicit ParseRules(const PhoneMetadata& metadata) {
    calling_code = metadata.country_code();
    calling_code_text = std::to_string(calling_code);
    const auto& desc = metadata.general_desc();
    lengths.assign(desc.possible_length().begin(), desc.possible_length().end());
    local_lengths.assign(desc.possible_length_local_only().begin(),
                         desc.possible_length_local_only().end());
    // An empty international prefix (which matches everywhere) is left to
    // the library.
    if (metadata.international_prefix().empty() || lengths.empty()) return;
    international_prefix = compile_plain(metadata.international_prefix());
    if (international_prefix == nullptr) return;
    if (!metadata.national_prefix_for_parsing().empty()) {
      national_prefix = compile_plain(metadata.national_prefix_for_parsing());
      if (national_prefix == nullptr) return;
      transform = metadata.national_prefix_transform_rule();
      // A rewrite reads at most two captured groups, each named by "$"
      // and one digit; other rules are left to the library.
      const int groups = std::min(national_prefix->NumberOfCapturingGroups(), 2);
      for (std::size_t i = 0; i < transform.size(); ++i) {
        if (transform[i] == '\\') return;
        if (transform[i] != '$') continue;
        if (i + 1 == transform.size() || transform[i + 1] < '0' || transform[i + 1] - '0' > groups) return;
        // "$12" may name group 12.
        if (i + 2 < transform.size() && transform[i + 2] >= '0' && transform[i + 2] <= '9') return;
      }
    } else if (!metadata.national_prefix_transform_rule().empty()) {
      return;
    }
    if (!desc.national_number_pattern().empty()) {
      general = compile_plain(desc.national_number_pattern());
      if (general == nullptr) return;
    }
    readable = true;
  }

  // Whether `number` is a whole national number of the general pattern.
  bool general_match(std::string_view number) const {
    return general != nullptr && RE2::FullMatch(number, *general);
  }

  // How the length of `number` compares with the possible lengths.
  ValidationResult length_test(std::string_view number) const {
    if (lengths.front() == -1) return PhoneNumberUtil::INVALID_LENGTH;
    const int length = static_cast<int>(number.size());
    if (std::find(local_lengths.begin(), local_lengths.end(), length) != local_lengths.end()) {
      return PhoneNumberUtil::IS_POSSIBLE_LOCAL_ONLY;
    }
    if (lengths.front() == length) return PhoneNumberUtil::IS_POSSIBLE;
    if (lengths.front() > length) return PhoneNumberUtil::TOO_SHORT;
    if (lengths.back() < length) return PhoneNumberUtil::TOO_LONG;
    return std::find(lengths.begin() + 1, lengths.end(), length) != lengths.end()
               ? PhoneNumberUtil::IS_POSSIBLE
               : PhoneNumberUtil::INVALID_LENGTH;
  }

  // `number` less the national prefix the parser strips from it, if any,
  // or rewritten by the region's rule where the prefix captures digits: it
  // does either only where the result still fits the general pattern, or
  // the whole did not.
  std::string strip_national_prefix(std::string_view number) const {
    if (number.empty() || national_prefix == nullptr) return std::string(number);
    // Group 0 is the whole prefix; 1 and 2 what the rule may read.
    const int groups = national_prefix->NumberOfCapturingGroups();
    re2::StringPiece parts[3];
    const int wanted = std::min(groups, 2) + 1;
    if (!national_prefix->Match(number, 0, number.size(), RE2::ANCHOR_START, parts, wanted)) {
      return std::string(number);
    }
    const bool viable = general_match(number);
    // The library reads the digits the rule keeps from the second group
    // when there are two, else from the first.
    const re2::StringPiece captured = groups >= 2 ? parts[2] : groups == 1 ? parts[1] : re2::StringPiece();
    std::string result;
    if (!transform.empty() && !captured.empty()) {
      for (std::size_t i = 0; i < transform.size(); ++i) {
        if (transform[i] == '$') {
          const int group = transform[++i] - '0';
          // Rules naming a group past the second are left to the library.
          result.append(parts[group].data(), parts[group].size());
        } else {
          result += transform[i];
        }
      }
      result.append(number.substr(parts[0].size()));
    } else {
      result.assign(number.substr(parts[0].size()));
    }
    if (viable && !general_match(result)) return std::string(number);
    return result;
  }
};

// The metadata, and each entry's rules read on its first use: a process
// meets few regions, and reading one compiles its patterns.
class ParseTables {
 public:
  ParseTables() : collection_(PhoneMetadataIndex::instance().collection()) {
    rules_ = std::make_unique<OnFirstUse<ParseRules>[]>(
        static_cast<std::size_t>(collection_.metadata_size()));
    for (int i = 0; i < collection_.metadata_size(); ++i) {
      const PhoneMetadata& metadata = collection_.metadata(i);
      if (metadata.id() == "001") {
        non_geographic_.emplace(metadata.country_code(), i);
      } else {
        by_region_.emplace(metadata.id(), i);
      }
    }
    for (int code = 1; code < kCallingCodeLimit; ++code) {
      if (const PhoneMetadata* main = PhoneMetadataIndex::instance().main(code)) {
        known_codes_.set(static_cast<std::size_t>(code));
        main_region_[code] = main->id();
      }
    }
  }

  // The rules of `region`, or null when it is unknown or unreadable.
  const ParseRules* region(std::string_view region) const {
    const auto found = by_region_.find(region);
    return found == by_region_.end() ? nullptr : rules(found->second);
  }

  // The region that names `code` (a known calling code) first.
  const std::string& main_region(int code) const { return main_region_.at(code); }

  // The rules of the metadata that numbers of `code` are read by: its main
  // region's, or the non-geographic entity's.
  const ParseRules* code_rules(int code) const {
    const std::string& main = main_region(code);
    if (main != "001") return region(main);
    const auto found = non_geographic_.find(code);
    return found == non_geographic_.end() ? nullptr : rules(found->second);
  }

  bool known_code(int code) const {
    return code > 0 && code < kCallingCodeLimit && known_codes_[static_cast<std::size_t>(code)];
  }

 private:
  const ParseRules* rules(int index) const {
    const ParseRules* found = rules_[static_cast<std::size_t>(index)].get(
        [this, index] { return std::make_unique<const ParseRules>(collection_.metadata(index)); });
    return found->readable ? found : nullptr;
  }

  const PhoneMetadataCollection& collection_;
  std::map<std::string, int, std::less<>> by_region_;
  std::map<int, int> non_geographic_;
  std::bitset<kCallingCodeLimit> known_codes_;
  std::map<int, std::string> main_region_;
  std::unique_ptr<OnFirstUse<ParseRules>[]> rules_;
};

const ParseTables& parse_tables() {
  // Never destroyed: threads still parsing at exit cannot see it go.
  static const ParseTables* const tables = new ParseTables;
  return *tables;
}

// A calling code and the national number after it, or the error that
// ends the parse.
struct Extraction {
  ErrorType error = PhoneNumberUtil::NO_PARSING_ERROR;
  int code = 0;  // 0: none was written
  std::string national;
};

// The calling code that begins `digits`, as the parser reads one: one to
// three digits, not from a "0", the shortest known. 0 when none does.
int leading_calling_code(const ParseTables& tables, std::string_view digits, std::size_t* length) {
  if (digits.empty() || digits[0] == '0') return 0;
  int code = 0;
  for (std::size_t i = 0; i < kMaxCallingCodeDigits && i < digits.size(); ++i) {
    code = code * 10 + (digits[i] - '0');
    if (tables.known_code(code)) {
      *length = i + 1;
      return code;
    }
  }
  return 0;
}

// Finds the calling code of `digits` parsed with `rules` as the default
// region: after a "+", after the region's international prefix, or the
// region's own code written without either where the rest reads better.
Extraction extract_calling_code(const ParseTables& tables, const ParseRules& rules,
                                std::string_view digits, bool plus) {
  std::string_view full = digits;
  bool international = plus;
  if (!plus) {
    // An international prefix counts only when no "0" follows it: calling
    // codes never begin so.
    const std::size_t prefix = consumed(*rules.international_prefix, digits);
    if (prefix != std::string_view::npos && (prefix == digits.size() || digits[prefix] != '0')) {
      full = digits.substr(prefix);
      international = true;
    }
  }
  if (international) {
    if (full.size() <= kMinNationalLength) return {PhoneNumberUtil::TOO_SHORT_AFTER_IDD, 0, {}};
    std::size_t length = 0;
    const int code = leading_calling_code(tables, full, &length);
    if (code == 0) return {PhoneNumberUtil::INVALID_COUNTRY_CODE_ERROR, 0, {}};
    return {PhoneNumberUtil::NO_PARSING_ERROR, code, std::string(full.substr(length))};
  }
  if (digits.starts_with(rules.calling_code_text)) {
    std::string rest = rules.strip_national_prefix(digits.substr(rules.calling_code_text.size()));
    if ((!rules.general_match(digits) && rules.general_match(rest)) ||
        rules.length_test(digits) == PhoneNumberUtil::TOO_LONG) {
      return {PhoneNumberUtil::NO_PARSING_ERROR, rules.calling_code, std::move(rest)};
    }
  }
  return {PhoneNumberUtil::NO_PARSING_ERROR, 0, std::string(digits)};
}

bool ascii_digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::optional<DigitsParse> parse_digits(std::string_view text, std::string_view region) {
  const bool plus = text.starts_with('+');
  const std::string_view digits = text.substr(plus ? 1 : 0);
  if (text.size() > kMaxInputBytes || digits.size() < 3 || !ascii_digits(digits)) return std::nullopt;
  const ParseTables& tables = parse_tables();
  const ParseRules* rules = tables.region(region);
  if (rules == nullptr) return std::nullopt;

  DigitsParse parse{PhoneNumberUtil::NO_PARSING_ERROR, {}};
  Extraction extraction = extract_calling_code(tables, *rules, digits, plus);
  if (extraction.error == PhoneNumberUtil::INVALID_COUNTRY_CODE_ERROR && plus) {
    // An unknown code after the "+": the digits are read again as if
    // dialled in the region, and must then yield a calling code.
    extraction = extract_calling_code(tables, *rules, digits, false);
    if (extraction.error != PhoneNumberUtil::NO_PARSING_ERROR || extraction.code == 0) {
      parse.error = PhoneNumberUtil::INVALID_COUNTRY_CODE_ERROR;
      return parse;
    }
  }
  if (extraction.error != PhoneNumberUtil::NO_PARSING_ERROR) {
    parse.error = extraction.error;
    return parse;
  }

  int code = extraction.code;
  if (code != 0) {
    // The number is read by the metadata of the region its code names
    // first, which may not be the one asked for.
    if (tables.main_region(code) != region) rules = tables.code_rules(code);
    if (rules == nullptr) return std::nullopt;
  } else {
    code = rules->calling_code;
  }
  std::string national = std::move(extraction.national);
  if (national.size() < kMinNationalLength) {
    parse.error = PhoneNumberUtil::TOO_SHORT_NSN;
    return parse;
  }
  // A national prefix is stripped only where what remains is long enough
  // to be a number of the region.
  std::string stripped = rules->strip_national_prefix(national);
  const ValidationResult length = rules->length_test(stripped);
  if (length != PhoneNumberUtil::TOO_SHORT && length != PhoneNumberUtil::IS_POSSIBLE_LOCAL_ONLY &&
      length != PhoneNumberUtil::INVALID_LENGTH) {
    national = std::move(stripped);
  }
  if (national.size() < kMinNationalLength) {
    parse.error = PhoneNumberUtil::TOO_SHORT_NSN;
    return parse;
  }
  if (national.size() > kMaxNationalLength) {
    parse.error = PhoneNumberUtil::TOO_LONG_NSN;
    return parse;
  }

  PhoneNumber& number = parse.number;
  number.set_country_code(code);
  if (national.size() > 1 && national[0] == '0') {
    // Leading zeros are kept apart from the number's value; of a number of
    // zeros only, the last one is not counted.
    number.set_italian_leading_zero(true);
    std::size_t zeros = 1;
    while (zeros < national.size() - 1 && national[zeros] == '0') ++zeros;
    if (zeros != 1) number.set_number_of_leading_zeros(static_cast<int>(zeros));
  }
  std::uint64_t value = 0;
  for (char c : national) value = value * 10 + static_cast<std::uint64_t>(c - '0');
  number.set_national_number(value);
  return parse;
}

}  // namespace maradune::analyzer
