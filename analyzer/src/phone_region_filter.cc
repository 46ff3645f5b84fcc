#include "phone_region_filter.h"

#include <phonenumbers/phonemetadata.pb.h>
#include <phonenumbers/phonenumberutil.h>
#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "phone_national_format.h"

namespace maradune::analyzer {
namespace {

using i18n::phonenumbers::NumberFormat;
using i18n::phonenumbers::PhoneMetadata;
using i18n::phonenumbers::PhoneMetadataCollection;
using i18n::phonenumbers::PhoneNumberDesc;
using i18n::phonenumbers::PhoneNumberUtil;

constexpr std::size_t kRegionCount = kPhoneRegions.size();

// National numbers are shorter than this.
constexpr std::size_t kNumberLengthLimit = 32;

// Stands for a pattern the filter cannot read: it lets every digit string
// through, so reading less only makes the filter let more through.
constexpr std::string_view kAnyDigits = "\\d*";
// Matches no string of digits.
constexpr std::string_view kNoDigits = "a";

std::string group(std::string_view pattern) { return "(?:" + std::string(pattern) + ")"; }

// `pattern` as a group, or any digits where the filter cannot read it.
std::string readable(std::string_view pattern) {
  return group(plain_syntax(pattern) ? pattern : kAnyDigits);
}

// The national prefix that parsing with `metadata` may strip, if any.
std::string optional_national_prefix(const PhoneMetadata* metadata) {
  if (metadata == nullptr || metadata->national_prefix_for_parsing().empty()) return "";
  return readable(metadata->national_prefix_for_parsing()) + "?";
}

bool has_transform(const PhoneMetadata* metadata) {
  return metadata != nullptr && !metadata->national_prefix_transform_rule().empty();
}

// The id of a grouping that no layout has.
constexpr std::size_t kNoGroupingId = SIZE_MAX;

// Memory for the one pattern of what may follow an international prefix.
constexpr int64_t kAfterInternationalPrefixMemory = int64_t{64} << 20;

// RE2's default memory budget; a pattern too large for it is not compiled,
// and the filter lets through what it would have decided.
RE2::Options filter_options() {
  RE2::Options options;
  options.set_log_errors(false);
  return options;
}

std::unique_ptr<RE2> compile(std::string_view pattern) {
  auto re = std::make_unique<RE2>(std::string(pattern), filter_options());
  if (!re->ok()) return nullptr;
  return re;
}

// The digits a match of `pattern` can begin with, read without compiling
// it, when it begins with a digit, "\d" or a class of digits that is not
// optional; else nullopt.
std::optional<std::bitset<10>> leading_atom_digits(std::string_view pattern) {
  std::bitset<10> digits;
  std::size_t end = 0;
  if (pattern.starts_with("\\d")) {
    digits.set();
    end = 2;
  } else if (!pattern.empty() && pattern[0] >= '0' && pattern[0] <= '9') {
    digits.set(static_cast<std::size_t>(pattern[0] - '0'));
    end = 1;
  } else if (pattern.starts_with('[') && !pattern.starts_with("[^")) {
    end = 1;
    while (end < pattern.size() && pattern[end] != ']') {
      const char low = pattern[end];
      char high = low;
      if (end + 2 < pattern.size() && pattern[end + 1] == '-' && pattern[end + 2] != ']') {
        high = pattern[end + 2];
        end += 2;
      }
      if (low < '0' || high > '9' || high < low) return std::nullopt;
      for (char d = low; d <= high; ++d) digits.set(static_cast<std::size_t>(d - '0'));
      ++end;
    }
    if (end == pattern.size()) return std::nullopt;
    ++end;
  } else {
    return std::nullopt;
  }
  // An atom that may be left out does not decide the first digit.
  if (end < pattern.size() && (pattern[end] == '?' || pattern[end] == '*' ||
                               pattern.substr(end).starts_with("{0"))) {
    return std::nullopt;
  }
  return digits;
}

// The digits a match of `pattern` (plain syntax) can begin with: a range
// for each top-level alternative, which RE2 bounds. Any digit where it
// cannot tell; an empty match counts as any.
std::bitset<10> first_digits(std::string_view pattern) {
  std::bitset<10> digits;
  // Peel groups that wrap the whole pattern.
  while (pattern.starts_with("(?:") && pattern.ends_with(")")) {
    int depth = 0;
    std::size_t closing = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
      if (pattern[i] == '(') ++depth;
      if (pattern[i] == ')' && --depth == 0) {
        closing = i;
        break;
      }
    }
    if (closing != pattern.size() - 1) break;
    pattern = pattern.substr(3, pattern.size() - 4);
  }
  std::vector<std::string_view> alternatives;
  int depth = 0;
  bool in_class = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '\\') {
      ++i;
    } else if (in_class) {
      in_class = c != ']';
    } else if (c == '[') {
      in_class = true;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (c == '|' && depth == 0) {
      alternatives.push_back(pattern.substr(start, i - start));
      start = i + 1;
    }
  }
  alternatives.push_back(pattern.substr(start));
  for (std::string_view alternative : alternatives) {
    if (alternatives.size() > 1) {
      digits |= first_digits(alternative);
      continue;
    }
    if (const auto simple = leading_atom_digits(alternative)) {
      digits |= *simple;
      continue;
    }
    const RE2 re(alternative, filter_options());
    std::string low, high;
    if (!re.ok() || !re.PossibleMatchRange(&low, &high, 1) || low.empty() || high.empty()) {
      return digits.set();
    }
    for (char d = '0'; d <= '9'; ++d) {
      if (low[0] <= d && d <= high[0]) digits.set(static_cast<std::size_t>(d - '0'));
    }
  }
  return digits;
}

bool may_begin(const std::bitset<10>& first, std::string_view digits) {
  return !digits.empty() && first[static_cast<std::size_t>(digits[0] - '0')];
}

// Whether `re`, matched at `pos` of `digits` as the parser matches a
// national prefix, captures any digit: only then does the parser rewrite
// the number by the region's transform rule instead of stripping a prefix.
bool captures_a_digit(const RE2& re, std::string_view digits, std::size_t pos) {
  const int groups = re.NumberOfCapturingGroups();
  if (groups <= 0) return false;
  std::vector<re2::StringPiece> parts(static_cast<std::size_t>(groups) + 1);
  if (!re.Match(digits, pos, digits.size(), RE2::ANCHOR_START, parts.data(), groups + 1)) {
    return false;
  }
  for (int k = 1; k <= groups; ++k) {
    if (!parts[static_cast<std::size_t>(k)].empty()) return true;
  }
  return false;
}

// The groupings of the national formats of numbers of one calling code.
struct CodeGroupings {
  bool any = false;  // some format the filter cannot read
  std::set<Grouping> groupings;
};

// Every grouping the national formats of `metadata` can give, whichever
// format the library picks for a number. A number no format fits is written
// as one run of digits, which a candidate of one run matches anyway.
void add_groupings(const PhoneMetadata& metadata, CodeGroupings* out) {
  for (const NumberFormat& format : metadata.number_format()) {
    const auto writings = national_writings(format);
    if (!writings) {
      out->any = true;
      continue;
    }
    for (const NationalWriting& writing : *writings) {
      out->groupings.insert(writing.groupings.begin(), writing.groupings.end());
    }
  }
}

// The lengths a valid national number of the regions sharing a calling
// code can have: the library tests them before any pattern.
std::bitset<kNumberLengthLimit> valid_lengths(const std::vector<const PhoneMetadata*>& sharing) {
  std::bitset<kNumberLengthLimit> lengths;
  for (const PhoneMetadata* metadata : sharing) {
    const auto& possible = metadata->general_desc().possible_length();
    if (possible.empty()) return lengths.set();
    for (int length : possible) {
      if (length < 0 || static_cast<std::size_t>(length) >= kNumberLengthLimit) return lengths.set();
      lengths.set(static_cast<std::size_t>(length));
    }
  }
  return lengths;
}

bool all_digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Every text the parser may strip before a national number, when the
// national prefixes are plain digits: the calling code, then the region's
// national prefix, then the main region's, each perhaps left out. Nullopt
// when a prefix is a pattern.
std::optional<std::vector<std::string>> stripped_prefixes(const std::string& calling_code,
                                                          const PhoneMetadata& own,
                                                          const PhoneMetadata* main) {
  const std::string& own_prefix = own.national_prefix_for_parsing();
  const std::string main_prefix = main == nullptr ? "" : main->national_prefix_for_parsing();
  if (!all_digits(own_prefix) || !all_digits(main_prefix)) return std::nullopt;
  std::set<std::string> prefixes;
  for (const std::string& code : {std::string(), calling_code}) {
    for (const std::string& first : {std::string(), own_prefix}) {
      for (const std::string& second : {std::string(), main_prefix}) {
        prefixes.insert(code + first + second);
      }
    }
  }
  return std::vector<std::string>(prefixes.begin(), prefixes.end());
}

}  // namespace

struct PhoneRegionFilter::Rules {
  // What the filter knows of one region of kPhoneRegions.
  struct Region {
    bool unknown = true;                     // let through whatever the digits
    std::string calling_code;                // in decimal
    // The digits of a candidate that parsing for the region may turn into
    // a valid national number without an international prefix, whole.
    std::unique_ptr<RE2> national_form;
    // The same, spelled out where the national prefixes are plain digits:
    // what the parser may strip before the number (sorted), and the lengths and
    // patterns of valid numbers.
    std::optional<std::vector<std::string>> stripped_prefixes;
    std::bitset<kNumberLengthLimit> lengths;
    std::unique_ptr<RE2> international_prefix;
    std::size_t international_prefix_id = 0;     // the same for the same text
    std::bitset<10> international_first_digits;  // what it can begin with
    // National prefixes whose parse may rewrite the number by a transform
    // rule: the region's own, and that of the region its calling code
    // names first (the parser strips with both after a calling code).
    std::unique_ptr<RE2> own_transform;
    std::unique_ptr<RE2> main_transform;
    std::unique_ptr<RE2> own_prefix;         // set when main_transform is

    // How a number whose national format has a given grouping is written:
    // digits the format puts before the number, and the leading digits the
    // format requires of it (null: any). Read only where every format of
    // the calling code can be read so, and the number is the candidate's
    // last digits (no transform rule).
    struct Layout {
      std::size_t prefix_digits;
      const RE2* leading;
    };
    bool has_layouts = false;
    std::unordered_map<std::size_t, std::vector<Layout>> layouts;  // by grouping id
    const RE2* valid = nullptr;              // valid national numbers, whole
    std::bitset<10> valid_first_digits;      // what they can begin with
  };

  std::array<Region, kRegionCount> regions;
  // A number for each grouping that some layout has, so that a candidate
  // looks its grouping up once rather than once per region.
  std::unordered_map<Grouping, std::size_t> grouping_ids;
  // The patterns the regions' layouts point to, each compiled once.
  std::map<std::string, std::unique_ptr<RE2>, std::less<>> patterns;
  // False when the metadata could not be read: every region passes.
  bool read = false;
  // What may follow an international prefix and still be a valid number:
  // a calling code, an optional national prefix and a valid national number.
  // Compiled on first need, which few candidates have; null if RE2 refuses
  // it, and then anything may.
  std::string after_international_prefix_pattern;
  mutable std::once_flag after_international_prefix_compiled;
  mutable std::unique_ptr<RE2> after_international_prefix;

  // For each grouping a national format can have, the regions whose
  // calling code formats some number so; and the regions whose formats
  // cannot be read, which may give any grouping.
  std::unordered_map<Grouping, PhoneRegionSet> grouped_regions;
  PhoneRegionSet any_grouping;
  // The groupings of every calling code's national formats.
  std::unordered_set<Grouping> every_grouping;
  bool every_grouping_unknown = false;
};

namespace {

std::unique_ptr<PhoneRegionFilter::Rules> build_rules();

}  // namespace

const PhoneRegionFilter& PhoneRegionFilter::instance() {
  // Never destroyed: threads still deciding at exit cannot see it go.
  static const PhoneRegionFilter* const filter = new PhoneRegionFilter;
  return *filter;
}

PhoneRegionFilter::PhoneRegionFilter() : rules_(build_rules()) {}

PhoneRegionFilter::~PhoneRegionFilter() = default;

namespace {

std::unique_ptr<PhoneRegionFilter::Rules> build_rules() {
  auto rules = std::make_unique<PhoneRegionFilter::Rules>();
  PhoneMetadataCollection collection;
  if (!read_phone_metadata(&collection)) {
    return rules;
  }
  const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();

  std::map<int, std::vector<const PhoneMetadata*>> by_code;
  std::map<std::string, const PhoneMetadata*, std::less<>> by_region;
  for (const PhoneMetadata& metadata : collection.metadata()) {
    by_code[metadata.country_code()].push_back(&metadata);
    by_region.emplace(metadata.id(), &metadata);
  }
  // The metadata the parser uses for a number of calling code `code`: that
  // of the region the code names first.
  auto main_metadata = [&](int code) -> const PhoneMetadata* {
    std::string region;
    util.GetRegionCodeForCountryCode(code, &region);
    for (const PhoneMetadata* metadata : by_code[code]) {
      if (metadata->id() == region) return metadata;
    }
    return nullptr;
  };
  // A valid number matches the pattern of one of the number types (fixed
  // line, mobile, toll free and so on) of the region that its calling code
  // and digits select, one of the regions sharing the code. A type without
  // a pattern matches nothing.
  auto valid_national_numbers = [&](int code) {
    std::string alternatives;
    for (const PhoneMetadata* metadata : by_code[code]) {
      for (const PhoneNumberDesc* type :
           {&metadata->fixed_line(), &metadata->mobile(), &metadata->toll_free(),
            &metadata->premium_rate(), &metadata->shared_cost(), &metadata->personal_number(),
            &metadata->voip(), &metadata->pager(), &metadata->uan(), &metadata->voicemail()}) {
        const std::string& pattern = type->national_number_pattern();
        if (pattern.empty()) continue;
        if (!plain_syntax(pattern)) return group(kAnyDigits);
        if (!alternatives.empty()) alternatives += '|';
        alternatives += group(pattern);
      }
    }
    return group(alternatives.empty() ? kNoDigits : alternatives);
  };

  // A number is formatted by the metadata of its calling code's main
  // region; the groupings of every region sharing the code cover it.
  std::map<int, CodeGroupings> code_groupings;
  for (const auto& [code, list] : by_code) {
    for (const PhoneMetadata* metadata : list) add_groupings(*metadata, &code_groupings[code]);
  }

  // A compiled pattern shared by the regions, or null if RE2 refuses it.
  auto pattern = [&](const std::string& text) -> const RE2* {
    auto [entry, fresh] = rules->patterns.try_emplace(text);
    if (fresh) entry->second = compile(text);
    return entry->second.get();
  };
  // The layouts of every national format of the regions sharing a calling
  // code; false when some format cannot be read that closely.
  auto add_layouts = [&](const std::vector<const PhoneMetadata*>& sharing,
                         PhoneRegionFilter::Rules::Region* region) {
    for (const PhoneMetadata* metadata : sharing) {
      for (const NumberFormat& format : metadata->number_format()) {
        const auto writings = national_writings(format);
        if (!writings) return false;
        const RE2* leading = nullptr;
        if (format.leading_digits_pattern_size() > 0) {
          // The library tests the last, most detailed one.
          const std::string& digits =
              format.leading_digits_pattern(format.leading_digits_pattern_size() - 1);
          if (plain_syntax(digits)) leading = pattern(group(digits));
        }
        for (const NationalWriting& writing : *writings) {
          if (!writing.digits_before) return false;
          for (const Grouping& grouping : writing.groupings) {
            const std::size_t id =
                rules->grouping_ids.try_emplace(grouping, rules->grouping_ids.size()).first->second;
            region->layouts[id].push_back({*writing.digits_before, leading});
          }
        }
      }
    }
    return true;
  };

  // After an international prefix the parser takes the shortest known
  // calling code and strips its main region's national prefix.
  std::string after_prefix;
  for (int code = 1; code < kCallingCodeLimit; ++code) {
    std::string region;
    util.GetRegionCodeForCountryCode(code, &region);
    if (region == "ZZ") continue;
    const auto groupings = code_groupings.find(code);
    if (groupings == code_groupings.end() || groupings->second.any) {
      rules->every_grouping_unknown = true;
    } else {
      rules->every_grouping.insert(groupings->second.groupings.begin(),
                                   groupings->second.groupings.end());
    }
    const PhoneMetadata* main = main_metadata(code);
    if (!after_prefix.empty()) after_prefix += '|';
    after_prefix += std::to_string(code);
    after_prefix += main == nullptr || has_transform(main)
                        ? group(kAnyDigits)
                        : optional_national_prefix(main) + valid_national_numbers(code);
  }
  rules->after_international_prefix_pattern = std::move(after_prefix);

  std::vector<std::string> international_prefixes;

  for (std::size_t i = 0; i < kRegionCount; ++i) {
    const auto found = by_region.find(kPhoneRegions[i]);
    if (found == by_region.end()) {
      rules->any_grouping.set(i);
      continue;
    }
    const PhoneMetadata& own = *found->second;
    PhoneRegionFilter::Rules::Region& region = rules->regions[i];
    const int code = own.country_code();
    const CodeGroupings& groupings = code_groupings[code];
    if (groupings.any) rules->any_grouping.set(i);
    for (const Grouping& grouping : groupings.groupings) rules->grouped_regions[grouping].set(i);

    const PhoneMetadata* main = main_metadata(code);
    region.calling_code = std::to_string(code);

    // Without an international prefix the parser may strip the region's
    // calling code, then its national prefix, then the national prefix of
    // the code's main region; every step is optional.
    region.stripped_prefixes = stripped_prefixes(region.calling_code, own, main);
    if (!region.stripped_prefixes) {
      region.national_form =
          compile(group(region.calling_code) + "?" + optional_national_prefix(&own) +
                  optional_national_prefix(main) + valid_national_numbers(code));
    }
    const std::string& international = own.international_prefix();
    if (plain_syntax(international)) {
      region.international_prefix = compile(international);
      region.international_first_digits = first_digits(international);
    }
    // Regions that write the same international prefix share what a
    // candidate can be after it.
    region.international_prefix_id = static_cast<std::size_t>(
        std::find(international_prefixes.begin(), international_prefixes.end(), international) -
        international_prefixes.begin());
    if (region.international_prefix_id == international_prefixes.size()) {
      international_prefixes.push_back(international);
    }

    bool readable_transforms = true;
    if (has_transform(&own)) {
      readable_transforms = plain_syntax(own.national_prefix_for_parsing());
      region.own_transform = compile(own.national_prefix_for_parsing());
    }
    if (has_transform(main)) {
      readable_transforms = readable_transforms && plain_syntax(main->national_prefix_for_parsing()) &&
                            plain_syntax(own.national_prefix_for_parsing());
      region.main_transform = compile(main->national_prefix_for_parsing());
      if (!own.national_prefix_for_parsing().empty()) {
        region.own_prefix = compile(own.national_prefix_for_parsing());
      }
    }
    const bool compiled = (region.stripped_prefixes || region.national_form) &&
                          region.international_prefix &&
                          (!has_transform(&own) || region.own_transform) &&
                          (!has_transform(main) || region.main_transform) &&
                          (!region.main_transform || own.national_prefix_for_parsing().empty() ||
                           region.own_prefix);
    region.unknown = !readable_transforms || !compiled;
    region.valid = pattern(valid_national_numbers(code));
    region.valid_first_digits = first_digits(valid_national_numbers(code));
    region.lengths = valid_lengths(by_code[code]);
    region.unknown = region.unknown || region.valid == nullptr;
    if (!region.own_transform && !region.main_transform) {
      region.has_layouts = add_layouts(by_code[code], &region);
    }
  }

  rules->read = true;
  return rules;
}

// Whether parsing `digits` for `region` may strip an international prefix
// and find a valid number after it. `after` remembers, for one candidate,
// what may follow a prefix of each length (0: unknown, 1: no, 2: yes).
bool valid_after_international_prefix(const PhoneRegionFilter::Rules& rules,
                                      const PhoneRegionFilter::Rules::Region& region,
                                      std::string_view digits, std::vector<std::int8_t>* after) {
  std::call_once(rules.after_international_prefix_compiled, [&rules] {
    // Every calling code's valid numbers in one pattern: its automaton
    // needs more than the default memory, or every match falls back to a
    // far slower engine.
    RE2::Options options = filter_options();
    options.set_max_mem(kAfterInternationalPrefixMemory);
    auto re = std::make_unique<RE2>(rules.after_international_prefix_pattern, options);
    if (re->ok()) rules.after_international_prefix = std::move(re);
  });
  if (!rules.after_international_prefix) return true;
  after->resize(digits.size(), 0);
  for (std::size_t k = 0; k < digits.size(); ++k) {
    // A calling code never begins with "0"; the parser keeps such digits.
    if (digits[k] == '0') continue;
    if (!RE2::FullMatch(digits.substr(0, k), *region.international_prefix)) continue;
    std::int8_t& known = (*after)[k];
    if (known == 0) known = RE2::FullMatch(digits.substr(k), *rules.after_international_prefix) ? 2 : 1;
    if (known == 2) return true;
  }
  return false;
}

// Whether parsing `digits` for `region` may rewrite them by a transform
// rule: a national prefix that captures digits, matched where the parser
// tries it (at the start, or after the region's calling code and perhaps
// its own national prefix).
bool may_transform(const PhoneRegionFilter::Rules::Region& region, std::string_view digits) {
  if (region.own_transform && captures_a_digit(*region.own_transform, digits, 0)) return true;
  if (!digits.starts_with(region.calling_code)) return false;
  const std::size_t national = region.calling_code.size();
  if (region.own_transform && captures_a_digit(*region.own_transform, digits, national)) {
    return true;
  }
  if (!region.main_transform) return false;
  for (std::size_t end = national; end <= digits.size(); ++end) {
    const bool stripped_own_prefix =
        end == national ||
        (region.own_prefix &&
         RE2::FullMatch(digits.substr(national, end - national), *region.own_prefix));
    if (stripped_own_prefix && captures_a_digit(*region.main_transform, digits, end)) return true;
  }
  return false;
}

// Whether parsing `digits` for `region` may give a valid number without
// reading an international prefix.
bool may_be_national(const PhoneRegionFilter::Rules::Region& region, std::string_view digits) {
  if (!region.stripped_prefixes) return RE2::FullMatch(digits, *region.national_form);
  for (const std::string& prefix : *region.stripped_prefixes) {
    if (!digits.starts_with(prefix)) continue;
    const std::string_view number = digits.substr(prefix.size());
    if (number.size() < kNumberLengthLimit && region.lengths[number.size()] &&
        may_begin(region.valid_first_digits, number) && RE2::FullMatch(number, *region.valid)) {
      return true;
    }
  }
  return false;
}

// Whether a number parsed for `region` from a candidate with these digits
// can be valid and have a national format grouped as `grouping`, which
// holds `grouped_digits` digits: the format's digits are those it writes
// before the number and then the whole number, so the number is the
// candidate's last digits, and the parser stripped the ones before it.
bool laid_out(const PhoneRegionFilter::Rules::Region& region, std::size_t grouping,
              std::size_t grouped_digits, std::string_view digits) {
  if (!region.has_layouts) return true;
  if (grouping == kNoGroupingId) return false;
  const auto found = region.layouts.find(grouping);
  if (found == region.layouts.end()) return false;
  for (const PhoneRegionFilter::Rules::Region::Layout& layout : found->second) {
    if (grouped_digits <= layout.prefix_digits) continue;
    const std::size_t length = grouped_digits - layout.prefix_digits;
    if (length > digits.size() || length >= kNumberLengthLimit || !region.lengths[length]) continue;
    const std::string_view stripped = digits.substr(0, digits.size() - length);
    if (region.stripped_prefixes &&
        !std::binary_search(region.stripped_prefixes->begin(), region.stripped_prefixes->end(),
                            stripped)) {
      continue;
    }
    const std::string_view number = digits.substr(digits.size() - length);
    if (layout.leading != nullptr &&
        !layout.leading->Match(number, 0, number.size(), RE2::ANCHOR_START, nullptr, 0)) {
      continue;
    }
    if (may_begin(region.valid_first_digits, number) && RE2::FullMatch(number, *region.valid)) {
      return true;
    }
  }
  return false;
}

}  // namespace

PhoneRegionFilter::Query PhoneRegionFilter::query(
    std::string_view digits, const std::vector<std::size_t>* grouping) const {
  Query query;
  query.rules_ = rules_.get();
  query.digits_ = digits;
  if (!rules_->read) return query;

  // Regions whose calling code can format a number as the candidate is
  // grouped, and whether any calling code can.
  if (grouping != nullptr && grouping->size() > 1 &&
      std::all_of(grouping->begin(), grouping->end(), [](std::size_t run) { return run < 256; })) {
    query.keyed_ = true;
    query.key_.assign(grouping->begin(), grouping->end());
    for (std::size_t run : *grouping) query.grouped_digits_ += run;
    query.grouped_ = rules_->any_grouping;
    const auto found = rules_->grouped_regions.find(query.key_);
    if (found != rules_->grouped_regions.end()) query.grouped_ |= found->second;
    query.grouped_anywhere_ =
        rules_->every_grouping_unknown || rules_->every_grouping.contains(query.key_);
    const auto id = rules_->grouping_ids.find(query.key_);
    query.key_id_ = id == rules_->grouping_ids.end() ? kNoGroupingId : id->second;
  } else {
    query.grouped_.set();
  }
  return query;
}

bool PhoneRegionFilter::Query::possible(std::size_t index) const {
  if (!rules_->read) return true;
  const Rules::Region& region = rules_->regions[index];
  if (region.unknown) return true;
  // The cheaper tests first: a grouping, then a prefix, then whole forms.
  if (grouped_[index]) {
    if ((!keyed_ || laid_out(region, key_id_, grouped_digits_, digits_)) &&
        may_be_national(region, digits_)) {
      return true;
    }
    if (may_transform(region, digits_)) return true;
  }
  if (!grouped_anywhere_ || !may_begin(region.international_first_digits, digits_) ||
      !region.international_prefix->Match(digits_, 0, digits_.size(), RE2::ANCHOR_START, nullptr,
                                          0)) {
    return false;
  }
  // The answer depends on the region only through its prefix.
  if (international_.size() <= region.international_prefix_id) {
    international_.resize(region.international_prefix_id + 1, 0);
  }
  std::int8_t& known = international_[region.international_prefix_id];
  if (known == 0) {
    known = valid_after_international_prefix(*rules_, region, digits_, &after_prefix_) ? 2 : 1;
  }
  return known == 2;
}

}  // namespace maradune::analyzer
