#include "phone_region_filter.h"

#include <phonenumbers/phonemetadata.pb.h>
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

#include "maradune/base/ascii.h"
#include "phone_metadata.h"
#include "phone_national_format.h"

namespace maradune::analyzer {
namespace {

using i18n::phonenumbers::NumberFormat;
using i18n::phonenumbers::PhoneMetadata;
using i18n::phonenumbers::PhoneMetadataCollection;
using i18n::phonenumbers::PhoneNumberDesc;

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

// A calling code shared by more regions than this has a large pattern of
// valid numbers.
constexpr std::size_t kFewSharingRegions = 4;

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

// Every text the parser may strip before a national number, when the
// national prefixes are plain digits: the calling code, then the region's
// national prefix, then the main region's, each perhaps left out. Nullopt
// when a prefix is a pattern.
std::optional<std::vector<std::string>> stripped_prefixes(const std::string& calling_code,
                                                          const PhoneMetadata& own,
                                                          const PhoneMetadata* main) {
  const std::string& own_prefix = own.national_prefix_for_parsing();
  const std::string main_prefix = main == nullptr ? "" : main->national_prefix_for_parsing();
  if (!base::all_ascii_digits(own_prefix) || !base::all_ascii_digits(main_prefix)) return std::nullopt;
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

namespace {

// The patterns of one region, compiled on the region's first query: a
// process meets few regions, and most candidates are decided by the first
// one or by the index alone.
struct CompiledRegion {
  bool unknown = true;  // let through whatever the digits
  // The digits of a candidate that parsing for the region may turn into a
  // valid national number without an international prefix, whole; set
  // where the national prefixes are patterns.
  std::unique_ptr<RE2> national_form;
  std::unique_ptr<RE2> international_prefix;
  // National prefixes whose parse may rewrite the number by a transform
  // rule: the region's own, and that of the region its calling code names
  // first (the parser strips with both after a calling code).
  std::unique_ptr<RE2> own_transform;
  std::unique_ptr<RE2> main_transform;
  std::unique_ptr<RE2> own_prefix;  // set when main_transform is
  // How a number whose national format has a given grouping is written:
  // digits the format puts before the number, and the leading digits the
  // format requires of it (null: any).
  struct Layout {
    std::size_t prefix_digits;
    const RE2* leading;
  };
  std::unordered_map<std::size_t, std::vector<Layout>> layouts;  // by grouping id
  // Valid numbers: of every region sharing the calling code or, where
  // many do, of the region itself, which most numbers its parse gives that
  // are valid at all are; null if RE2 refuses the pattern.
  const RE2* valid = nullptr;
  // What tells most numbers without matching that pattern: the lengths
  // of its matches by their first digits; null where it cannot be read so.
  const LeadingDigitLengths* valid_leads = nullptr;
};

}  // namespace

struct PhoneRegionFilter::Rules {
  // What the filter knows of one region of kPhoneRegions: plain data read
  // with the filter, and its patterns compiled on first need.
  struct Region {
    const PhoneMetadata* own = nullptr;   // null: let through whatever the digits
    const PhoneMetadata* main = nullptr;  // of the region its calling code names first
    std::string calling_code;             // in decimal
    // What the parser may strip before the number (sorted), where the
    // national prefixes are plain digits.
    std::optional<std::vector<std::string>> stripped_prefixes;
    std::bitset<kNumberLengthLimit> lengths;     // of valid national numbers
    std::bitset<10> valid_first_digits;          // what those can begin with
    std::bitset<10> international_first_digits;  // what its prefix can begin with
    std::size_t international_prefix_id = 0;     // the same for the same text
    // The layouts, read where every format of the calling code can be read
    // so and the number is the candidate's last digits (no transform rule):
    // by grouping id, digits before the number and the leading digits
    // pattern (empty: any).
    bool has_layouts = false;
    std::unordered_map<std::size_t, std::vector<std::pair<std::size_t, std::string>>> layout_plans;

    OnFirstUse<CompiledRegion> compiled;
    // Whether many regions share the calling code: then the pattern of
    // their valid numbers is large, and compiled only for a number that
    // the region's own types refuse.
    bool widely_shared = false;
    struct CodeValid {
      std::unique_ptr<RE2> re;  // null if RE2 refuses it
      std::optional<LeadingDigitLengths> leads;
    };
    OnFirstUse<CodeValid> code_valid;
  };

  std::array<Region, kRegionCount> regions;
  // A number for each grouping that some layout has, so that a candidate
  // looks its grouping up once rather than once per region.
  std::unordered_map<Grouping, std::size_t> grouping_ids;
  // The patterns of valid numbers and leading digits that regions point
  // to, each
  // compiled once; regions compile theirs on first need, under the lock.
  mutable std::mutex patterns_lock;
  mutable std::map<std::string, std::unique_ptr<RE2>, std::less<>> patterns;
  // The lengths of the valid-number patterns' matches by leading digits,
  // by the same texts.
  mutable std::map<std::string, std::optional<LeadingDigitLengths>, std::less<>> leads;
  // False when the metadata could not be read: every region passes.
  bool read = false;
  // What may follow an international prefix and still be a valid number:
  // a calling code, an optional national prefix and a valid national number.
  // Compiled on first need, which few candidates have; null if RE2 refuses
  // it, and then anything may.
  OnFirstUse<RE2> after_international_prefix;

  // For each grouping a national format can have, the regions whose
  // calling code formats some number so; and the regions whose formats
  // cannot be read, which may give any grouping.
  std::unordered_map<Grouping, PhoneRegionSet> grouping_regions;
  PhoneRegionSet any_grouping;
  // The groupings of every calling code's national formats.
  std::unordered_set<Grouping> every_grouping;
  bool every_grouping_unknown = false;

  // The regions whose parse of a candidate may give a valid number, by
  // the candidate's count of digits and first two digits: each region's
  // prefixes, number lengths and first digits, which the parser and the
  // validity test both hold to. Regions whose rules are patterns that this
  // cannot follow (transform rules, national prefixes that are not plain
  // digits) are in `unindexed` and possible for every key.
  static constexpr std::size_t kIndexedDigits = 40;
  std::vector<PhoneRegionSet> by_key = std::vector<PhoneRegionSet>(kIndexedDigits * 100);
  PhoneRegionSet unindexed;

  static std::size_t key(std::size_t digits, char first, char second) {
    return digits * 100 + static_cast<std::size_t>(first - '0') * 10 +
           static_cast<std::size_t>(second - '0');
  }
};

namespace {

using Rules = PhoneRegionFilter::Rules;

// A valid number matches the pattern of one of the number types (fixed
// line, mobile, toll free and so on) of the region that its calling code
// and digits select, one of the regions sharing the code: the types of
// `regions` in one pattern. A type without a pattern matches nothing.
std::string valid_numbers(const std::vector<const PhoneMetadata*>& regions) {
  std::string alternatives;
  for (const PhoneMetadata* metadata : regions) {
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
}

std::string valid_national_numbers(int code) {
  return valid_numbers(PhoneMetadataIndex::instance().sharing(code));
}

// Every calling code the library knows, ascending.
std::vector<int> known_calling_codes() {
  std::vector<int> codes;
  for (int code = 1; code < kCallingCodeLimit; ++code) {
    if (PhoneMetadataIndex::instance().main(code) != nullptr) codes.push_back(code);
  }
  return codes;
}

// After an international prefix the parser takes the shortest known
// calling code and strips its main region's national prefix.
std::string after_international_prefix_pattern() {
  const PhoneMetadataIndex& index = PhoneMetadataIndex::instance();
  std::string pattern;
  for (int code : known_calling_codes()) {
    const PhoneMetadata* main = index.main(code);
    if (!pattern.empty()) pattern += '|';
    pattern += std::to_string(code);
    pattern += main == nullptr || has_transform(main)
                   ? group(kAnyDigits)
                   : optional_national_prefix(main) + valid_national_numbers(code);
  }
  return pattern;
}

// Which groupings the national formats of each calling code can give.
void read_groupings(const std::vector<int>& codes, Rules* rules) {
  const PhoneMetadataIndex& index = PhoneMetadataIndex::instance();
  std::map<int, CodeGroupings> by_code;
  for (int code : codes) {
    // A number is formatted by the metadata of its calling code's main
    // region; the groupings of every region sharing the code cover it.
    CodeGroupings& groupings = by_code[code];
    for (const PhoneMetadata* metadata : index.sharing(code)) add_groupings(*metadata, &groupings);
    if (index.sharing(code).empty() || groupings.any) {
      rules->every_grouping_unknown = true;
    } else {
      rules->every_grouping.insert(groupings.groupings.begin(), groupings.groupings.end());
    }
  }
  for (std::size_t i = 0; i < kRegionCount; ++i) {
    const PhoneMetadata* own = rules->regions[i].own;
    if (own == nullptr) {
      rules->any_grouping.set(i);
      continue;
    }
    CodeGroupings& groupings = by_code[own->country_code()];
    if (groupings.any) rules->any_grouping.set(i);
    for (const Grouping& grouping : groupings.groupings) rules->grouping_regions[grouping].set(i);
  }
}

// The layouts of every national format of the regions sharing the
// region's calling code; false when some format cannot be read that
// closely.
bool plan_layouts(Rules* rules, Rules::Region* region) {
  for (const PhoneMetadata* metadata :
       PhoneMetadataIndex::instance().sharing(region->own->country_code())) {
    for (const NumberFormat& format : metadata->number_format()) {
      const auto writings = national_writings(format);
      if (!writings) return false;
      std::string leading;
      if (format.leading_digits_pattern_size() > 0) {
        // The library tests the last, most detailed one.
        const std::string& digits =
            format.leading_digits_pattern(format.leading_digits_pattern_size() - 1);
        if (plain_syntax(digits)) leading = group(digits);
      }
      for (const NationalWriting& writing : *writings) {
        if (!writing.digits_before) return false;
        for (const Grouping& grouping : writing.groupings) {
          const std::size_t id =
              rules->grouping_ids.try_emplace(grouping, rules->grouping_ids.size()).first->second;
          region->layout_plans[id].emplace_back(*writing.digits_before, leading);
        }
      }
    }
  }
  return true;
}

// Reads what the filter knows of kPhoneRegions[i] without compiling a
// pattern. `international_prefixes` numbers the prefix texts seen so far.
void read_region(std::size_t i, std::vector<std::string>* international_prefixes, Rules* rules) {
  const PhoneMetadataIndex& index = PhoneMetadataIndex::instance();
  Rules::Region& region = rules->regions[i];
  region.own = index.region(kPhoneRegions[i]);
  if (region.own == nullptr) return;
  const PhoneMetadata& own = *region.own;
  const int code = own.country_code();
  region.main = index.main(code);
  region.calling_code = std::to_string(code);
  // Without an international prefix the parser may strip the region's
  // calling code, then its national prefix, then the national prefix of
  // the code's main region; every step is optional.
  region.stripped_prefixes = stripped_prefixes(region.calling_code, own, region.main);
  const std::string& international = own.international_prefix();
  if (plain_syntax(international)) region.international_first_digits = first_digits(international);
  // Regions that write the same international prefix share what a
  // candidate can be after it.
  region.international_prefix_id = static_cast<std::size_t>(
      std::find(international_prefixes->begin(), international_prefixes->end(), international) -
      international_prefixes->begin());
  if (region.international_prefix_id == international_prefixes->size()) {
    international_prefixes->push_back(international);
  }
  region.valid_first_digits = first_digits(valid_national_numbers(code));
  region.lengths = valid_lengths(index.sharing(code));
  region.widely_shared = index.sharing(code).size() > kFewSharingRegions;
  if (!has_transform(&own) && !has_transform(region.main)) {
    region.has_layouts = plan_layouts(rules, &region);
  }
}

// Enters kPhoneRegions[i] under every key a candidate it may confirm can
// have: a stripped prefix and a number of a valid length that begins with
// a valid first digit, or an international prefix's first digit.
void index_region(std::size_t i, Rules* rules) {
  const Rules::Region& region = rules->regions[i];
  if (region.own == nullptr || has_transform(region.own) || has_transform(region.main) ||
      !region.stripped_prefixes || !plain_syntax(region.own->international_prefix())) {
    rules->unindexed.set(i);
    return;
  }
  auto enter = [&](std::size_t digits, const std::bitset<10>& first,
                   const std::bitset<10>& second) {
    for (char a = '0'; a <= '9'; ++a) {
      if (!first[static_cast<std::size_t>(a - '0')]) continue;
      for (char b = '0'; b <= '9'; ++b) {
        if (second[static_cast<std::size_t>(b - '0')]) {
          rules->by_key[Rules::key(digits, a, b)].set(i);
        }
      }
    }
  };
  auto digit = [](char c) { return std::bitset<10>().set(static_cast<std::size_t>(c - '0')); };
  const std::bitset<10> any = std::bitset<10>().set();
  for (std::size_t digits = 2; digits < Rules::kIndexedDigits; ++digits) {
    enter(digits, region.international_first_digits, any);
  }
  for (const std::string& prefix : *region.stripped_prefixes) {
    for (std::size_t length = 1; length < kNumberLengthLimit; ++length) {
      const std::size_t digits = prefix.size() + length;
      if (!region.lengths[length] || digits < 2 || digits >= Rules::kIndexedDigits) continue;
      if (prefix.empty()) {
        enter(digits, region.valid_first_digits, any);
      } else if (prefix.size() == 1) {
        enter(digits, digit(prefix[0]), region.valid_first_digits);
      } else {
        enter(digits, digit(prefix[0]), digit(prefix[1]));
      }
    }
  }
}

std::unique_ptr<Rules> build_rules() {
  auto rules = std::make_unique<Rules>();
  if (!PhoneMetadataIndex::instance().read()) return rules;
  std::vector<std::string> international_prefixes;
  for (std::size_t i = 0; i < kRegionCount; ++i) {
    read_region(i, &international_prefixes, rules.get());
  }
  read_groupings(known_calling_codes(), rules.get());
  for (std::size_t i = 0; i < kRegionCount; ++i) index_region(i, rules.get());
  rules->read = true;
  return rules;
}

std::unique_ptr<CompiledRegion> compile_region(const Rules& rules, const Rules::Region& region) {
  auto compiled = std::make_unique<CompiledRegion>();
  const PhoneMetadata& own = *region.own;
  const PhoneMetadata* main = region.main;
  const int code = own.country_code();
  if (!region.stripped_prefixes) {
    compiled->national_form =
        compile(group(region.calling_code) + "?" + optional_national_prefix(&own) +
                optional_national_prefix(main) + valid_national_numbers(code));
  }
  const std::string& international = own.international_prefix();
  if (plain_syntax(international)) compiled->international_prefix = compile(international);
  bool readable_transforms = true;
  if (has_transform(&own)) {
    readable_transforms = plain_syntax(own.national_prefix_for_parsing());
    compiled->own_transform = compile(own.national_prefix_for_parsing());
  }
  if (has_transform(main)) {
    readable_transforms = readable_transforms &&
                          plain_syntax(main->national_prefix_for_parsing()) &&
                          plain_syntax(own.national_prefix_for_parsing());
    compiled->main_transform = compile(main->national_prefix_for_parsing());
    if (!own.national_prefix_for_parsing().empty()) {
      compiled->own_prefix = compile(own.national_prefix_for_parsing());
    }
  }
  const bool ok = (region.stripped_prefixes || compiled->national_form) &&
                  compiled->international_prefix &&
                  (!has_transform(&own) || compiled->own_transform) &&
                  (!has_transform(main) || compiled->main_transform) &&
                  (!compiled->main_transform || own.national_prefix_for_parsing().empty() ||
                   compiled->own_prefix);
  // Regions share the patterns of their calling code.
  const std::lock_guard<std::mutex> lock(rules.patterns_lock);
  auto pattern = [&](const std::string& text) -> const RE2* {
    auto [entry, fresh] = rules.patterns.try_emplace(text);
    if (fresh) entry->second = compile(text);
    return entry->second.get();
  };
  const std::string valid =
      region.widely_shared ? valid_numbers({&own}) : valid_national_numbers(code);
  compiled->valid = pattern(valid);
  auto [leads, fresh] = rules.leads.try_emplace(valid);
  if (fresh) leads->second = LeadingDigitLengths::of(valid);
  if (leads->second) compiled->valid_leads = &*leads->second;
  compiled->unknown = !readable_transforms || !ok;
  if (region.has_layouts) {
    for (const auto& [id, plans] : region.layout_plans) {
      auto& layouts = compiled->layouts[id];
      for (const auto& [prefix_digits, leading] : plans) {
        layouts.push_back({prefix_digits, leading.empty() ? nullptr : pattern(leading)});
      }
    }
  }
  return compiled;
}

// The region's patterns, compiled on its first query.
const CompiledRegion& compiled(const Rules& rules, const Rules::Region& region) {
  return *region.compiled.get([&] { return compile_region(rules, region); });
}

}  // namespace

const PhoneRegionFilter& PhoneRegionFilter::instance() {
  // Never destroyed: threads still deciding at exit cannot see it go.
  static const PhoneRegionFilter* const filter = new PhoneRegionFilter;
  return *filter;
}

PhoneRegionFilter::PhoneRegionFilter() : rules_(build_rules()) {}

PhoneRegionFilter::~PhoneRegionFilter() = default;

namespace {

// Whether parsing `digits` for `region` may strip an international prefix
// and find a valid number after it. `after` remembers, for one candidate,
// what may follow a prefix of each length (0: unknown, 1: no, 2: yes).
bool valid_after_international_prefix(const Rules& rules, const CompiledRegion& region,
                                      std::string_view digits, std::vector<std::int8_t>* after) {
  const RE2* after_prefix = rules.after_international_prefix.get([]() -> std::unique_ptr<RE2> {
    // Every calling code's valid numbers in one pattern: its automaton
    // needs more than the default memory, or every match falls back to a
    // far slower engine.
    RE2::Options options = filter_options();
    options.set_max_mem(kAfterInternationalPrefixMemory);
    auto re = std::make_unique<RE2>(after_international_prefix_pattern(), options);
    if (!re->ok()) return nullptr;
    return re;
  });
  if (after_prefix == nullptr) return true;
  after->resize(digits.size(), 0);
  for (std::size_t k = 0; k < digits.size(); ++k) {
    // A calling code never begins with "0"; the parser keeps such digits.
    if (digits[k] == '0') continue;
    if (!RE2::FullMatch(digits.substr(0, k), *region.international_prefix)) continue;
    std::int8_t& known = (*after)[k];
    if (known == 0) known = RE2::FullMatch(digits.substr(k), *after_prefix) ? 2 : 1;
    if (known == 2) return true;
  }
  return false;
}

// Whether parsing `digits` for `region` may rewrite them by a transform
// rule: a national prefix that captures digits, matched where the parser
// tries it (at the start, or after the region's calling code and perhaps
// its own national prefix).
bool may_transform(const Rules::Region& facts, const CompiledRegion& region,
                   std::string_view digits) {
  if (region.own_transform && captures_a_digit(*region.own_transform, digits, 0)) return true;
  if (!digits.starts_with(facts.calling_code)) return false;
  const std::size_t national = facts.calling_code.size();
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

// Whether `number`, a national number of the region's calling code, may
// be valid: a number of some type of a region sharing the code.
bool may_be_valid(const Rules::Region& facts, const CompiledRegion& region,
                  std::string_view number) {
  if (!may_begin(facts.valid_first_digits, number)) return false;
  if (region.valid == nullptr) return true;
  const std::optional<bool> known =
      region.valid_leads == nullptr ? std::nullopt : region.valid_leads->known_match(number);
  if (known == true || (!known && RE2::FullMatch(number, *region.valid))) return true;
  if (!facts.widely_shared) return false;
  const Rules::Region::CodeValid& code = *facts.code_valid.get([&facts] {
    auto made = std::make_unique<Rules::Region::CodeValid>();
    const std::string pattern = valid_national_numbers(facts.own->country_code());
    made->re = compile(pattern);
    made->leads = LeadingDigitLengths::of(pattern);
    return made;
  });
  if (code.leads) {
    if (const std::optional<bool> known = code.leads->known_match(number)) return *known;
  }
  return code.re == nullptr || RE2::FullMatch(number, *code.re);
}

// Whether some tail of `digits` may be a valid national number by its
// length and first digits: the national number that national prefixes
// written as patterns leave is one, if the parse gives a valid number.
bool some_tail_may_be_valid(const Rules::Region& facts, const CompiledRegion& region,
                            std::string_view digits) {
  // Only the table of every region sharing the code tells what is not valid.
  if (facts.widely_shared || region.valid_leads == nullptr) return true;
  for (std::size_t k = 0; k <= digits.size(); ++k) {
    const std::string_view tail = digits.substr(k);
    if (tail.size() < kNumberLengthLimit && facts.lengths[tail.size()] &&
        region.valid_leads->known_match(tail) != false) {
      return true;
    }
  }
  return false;
}

// Whether parsing `digits` for `region` may give a valid number without
// reading an international prefix.
bool may_be_national(const Rules::Region& facts, const CompiledRegion& region,
                     std::string_view digits) {
  if (!facts.stripped_prefixes) {
    return some_tail_may_be_valid(facts, region, digits) &&
           RE2::FullMatch(digits, *region.national_form);
  }
  for (const std::string& prefix : *facts.stripped_prefixes) {
    if (!digits.starts_with(prefix)) continue;
    const std::string_view number = digits.substr(prefix.size());
    if (number.size() < kNumberLengthLimit && facts.lengths[number.size()] &&
        may_be_valid(facts, region, number)) {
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
bool laid_out(const Rules::Region& facts, const CompiledRegion& region, std::size_t grouping,
              std::size_t grouped_digits, std::string_view digits) {
  if (!facts.has_layouts) return true;
  if (grouping == kNoGroupingId) return false;
  const auto found = region.layouts.find(grouping);
  if (found == region.layouts.end()) return false;
  for (const CompiledRegion::Layout& layout : found->second) {
    if (grouped_digits <= layout.prefix_digits) continue;
    const std::size_t length = grouped_digits - layout.prefix_digits;
    if (length > digits.size() || length >= kNumberLengthLimit || !facts.lengths[length]) continue;
    const std::string_view stripped = digits.substr(0, digits.size() - length);
    if (facts.stripped_prefixes && !std::binary_search(facts.stripped_prefixes->begin(),
                                                       facts.stripped_prefixes->end(), stripped)) {
      continue;
    }
    const std::string_view number = digits.substr(digits.size() - length);
    if (layout.leading != nullptr &&
        !layout.leading->Match(number, 0, number.size(), RE2::ANCHOR_START, nullptr, 0)) {
      continue;
    }
    if (may_be_valid(facts, region, number)) return true;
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

  if (digits.size() >= 2 && digits.size() < Rules::kIndexedDigits) {
    query.indexed_ =
        rules_->by_key[Rules::key(digits.size(), digits[0], digits[1])] | rules_->unindexed;
  } else {
    query.indexed_.set();
  }

  // Regions whose calling code can format a number as the candidate is
  // grouped, and whether any calling code can.
  if (grouping != nullptr && grouping->size() > 1 &&
      std::all_of(grouping->begin(), grouping->end(), [](std::size_t run) { return run < 256; })) {
    query.keyed_ = true;
    query.key_.assign(grouping->begin(), grouping->end());
    for (std::size_t run : *grouping) query.grouped_digits_ += run;
    query.grouped_ = rules_->any_grouping;
    const auto found = rules_->grouping_regions.find(query.key_);
    if (found != rules_->grouping_regions.end()) query.grouped_ |= found->second;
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
  if (!indexed_[index]) return false;
  const Rules::Region& facts = rules_->regions[index];
  if (facts.own == nullptr) return true;
  const CompiledRegion& region = compiled(*rules_, facts);
  if (region.unknown) return true;
  // The cheaper tests first: a grouping, then a prefix, then whole forms.
  if (grouped_[index]) {
    if ((!keyed_ || laid_out(facts, region, key_id_, grouped_digits_, digits_)) &&
        may_be_national(facts, region, digits_)) {
      return true;
    }
    if (may_transform(facts, region, digits_)) return true;
  }
  if (!grouped_anywhere_ || !may_begin(facts.international_first_digits, digits_) ||
      !region.international_prefix->Match(digits_, 0, digits_.size(), RE2::ANCHOR_START, nullptr,
                                          0)) {
    return false;
  }
  // The answer depends on the region only through its prefix.
  if (international_.size() <= facts.international_prefix_id) {
    international_.resize(facts.international_prefix_id + 1, 0);
  }
  std::int8_t& known = international_[facts.international_prefix_id];
  if (known == 0) {
    known = valid_after_international_prefix(*rules_, region, digits_, &after_prefix_) ? 2 : 1;
  }
  return known == 2;
}

}  // namespace maradune::analyzer
