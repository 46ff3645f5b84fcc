#include "phone_validity.h"

#include <phonenumbers/phonemetadata.pb.h>
#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "phone_metadata.h"

namespace maradune::analyzer {
namespace {

using i18n::phonenumbers::PhoneMetadata;
using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberDesc;

// One number description: the lengths it allows (none listed: any) and
// its pattern (empty: it matches nothing), compiled on first need: most
// numbers are decided by the first types tried.
struct Desc {
  std::vector<int> lengths;
  std::string pattern;

  // Most numbers are told by their first digits and length alone; the
  // pattern is compiled for the rest. Each is made on first need.
  OnFirstUse<LeadingDigitLengths> leads;
  OnFirstUse<RE2> re;

  // Whether `national` matches; nullopt when the table cannot tell and
  // RE2 refuses the pattern.
  std::optional<bool> matches(std::string_view national) const {
    if (!lengths.empty() &&
        std::find(lengths.begin(), lengths.end(), static_cast<int>(national.size())) ==
            lengths.end()) {
      return false;
    }
    if (pattern.empty()) return false;
    const LeadingDigitLengths* table = leads.get([this] {
      std::optional<LeadingDigitLengths> read = LeadingDigitLengths::of(pattern);
      return read ? std::make_unique<LeadingDigitLengths>(std::move(*read)) : nullptr;
    });
    if (table != nullptr) {
      if (const std::optional<bool> known = table->known_match(national)) return *known;
    }
    const RE2* compiled = re.get([this] { return compile_plain(pattern); });
    if (compiled == nullptr) return std::nullopt;
    return RE2::FullMatch(national, *compiled);
  }
};

// What validity reads of one region's metadata.
struct Region {
  bool readable = true;
  std::unique_ptr<RE2> leading_digits;  // set when the metadata has them
  Desc general;
  std::deque<Desc> types;  // every type that makes a number valid

  void read(Desc* desc, const PhoneNumberDesc& from) {
    desc->lengths.assign(from.possible_length().begin(), from.possible_length().end());
    desc->pattern = from.national_number_pattern();
    if (!desc->pattern.empty() && !plain_syntax(desc->pattern)) readable = false;
  }

  explicit Region(const PhoneMetadata& metadata) {
    if (metadata.has_leading_digits()) {
      leading_digits = compile_plain(metadata.leading_digits());
      if (leading_digits == nullptr) readable = false;
    }
    read(&general, metadata.general_desc());
    // Any type will do, so the ones most numbers have come first.
    read(&types.emplace_back(), metadata.fixed_line());
    if (!metadata.same_mobile_and_fixed_line_pattern()) read(&types.emplace_back(), metadata.mobile());
    for (const PhoneNumberDesc* type :
         {&metadata.toll_free(), &metadata.premium_rate(), &metadata.shared_cost(),
          &metadata.voip(), &metadata.personal_number(), &metadata.pager(), &metadata.uan(),
          &metadata.voicemail()}) {
      read(&types.emplace_back(), *type);
    }
  }

  // Whether the number has a type other than unknown here: a mobile
  // pattern the same as the fixed-line one adds nothing. Nullopt when a
  // pattern it needs is one RE2 refuses.
  std::optional<bool> has_type(std::string_view national) const {
    const std::optional<bool> general_match = general.matches(national);
    if (general_match != true) return general_match;
    for (const Desc& type : types) {
      const std::optional<bool> match = type.matches(national);
      if (match != false) return match;
    }
    return false;
  }

};

// The regions of one calling code in the library's order, each read on
// its first use: a valid number is often decided by the first.
class CodeRegions {
 public:
  explicit CodeRegions(std::vector<const PhoneMetadata*> entries)
      : entries_(std::move(entries)),
        regions_(std::make_unique<OnFirstUse<Region>[]>(entries_.size())) {}

  std::size_t size() const { return entries_.size(); }

  // The k-th region, or null when the library must decide numbers that
  // reach it.
  const Region* region(std::size_t k) const {
    const Region* region =
        regions_[k].get([this, k] { return std::make_unique<const Region>(*entries_[k]); });
    return region->readable ? region : nullptr;
  }

 private:
  std::vector<const PhoneMetadata*> entries_;
  std::unique_ptr<OnFirstUse<Region>[]> regions_;
};

// Finds the regions of `code` in the metadata; null when the library must
// decide its numbers.
std::unique_ptr<CodeRegions> find_code_regions(int code) {
  const std::vector<const PhoneMetadata*>& entries = PhoneMetadataIndex::instance().sharing(code);
  if (entries.empty()) return nullptr;
  return std::make_unique<CodeRegions>(entries);
}

// The regions of `code`, found on the code's first use.
const CodeRegions* code_regions(int code) {
  // Never destroyed: threads still deciding at exit cannot see it go.
  static const auto* const tables = new ByCallingCode<CodeRegions>;
  return (*tables)[static_cast<std::size_t>(code)].get([code] { return find_code_regions(code); });
}

}  // namespace

std::optional<bool> number_is_valid(const PhoneNumber& number) {
  const int code = number.country_code();
  if (code <= 0 || code >= kCallingCodeLimit) return std::nullopt;
  const CodeRegions* found = code_regions(code);
  if (found == nullptr) return std::nullopt;
  const std::string national = national_significant_number(number);
  const CodeRegions& regions = *found;
  // The number belongs to the only region of its code, or else to the
  // first whose leading digits begin it or, lacking those, where it has a
  // type; it is valid if it has a type there.
  for (std::size_t k = 0; k < regions.size(); ++k) {
    const Region* region = regions.region(k);
    if (region == nullptr) return std::nullopt;
    if (regions.size() == 1) return region->has_type(national);
    if (region->leading_digits != nullptr) {
      if (region->leading_digits->Match(national, 0, national.size(), RE2::ANCHOR_START, nullptr,
                                        0)) {
        return region->has_type(national);
      }
    } else if (const std::optional<bool> typed = region->has_type(national); typed != false) {
      return typed;
    }
  }
  return false;
}

}  // namespace maradune::analyzer
