#include "phone_validity.h"

#include <phonenumbers/phonemetadata.pb.h>
#include <phonenumbers/phonenumberutil.h>
#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "phone_metadata.h"

namespace maradune::analyzer {
namespace {

using i18n::phonenumbers::PhoneMetadata;
using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberDesc;
using i18n::phonenumbers::PhoneNumberUtil;

// One number description: the lengths it allows (none listed: any) and
// its pattern (null when it has none, and then it matches nothing).
struct Desc {
  std::vector<int> lengths;
  std::unique_ptr<RE2> pattern;

  bool matches(const std::string& national) const {
    if (!lengths.empty() &&
        std::find(lengths.begin(), lengths.end(), static_cast<int>(national.size())) ==
            lengths.end()) {
      return false;
    }
    return pattern != nullptr && RE2::FullMatch(national, *pattern);
  }
};

// What validity reads of one region's metadata.
struct Region {
  bool readable = true;
  std::unique_ptr<RE2> leading_digits;  // set when the metadata has them
  Desc general;
  std::vector<Desc> types;  // every type that makes a number valid

  void read(Desc* desc, const PhoneNumberDesc& from) {
    desc->lengths.assign(from.possible_length().begin(), from.possible_length().end());
    if (from.national_number_pattern().empty()) return;
    desc->pattern = compile_plain(from.national_number_pattern());
    if (desc->pattern == nullptr) readable = false;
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
  // pattern the same as the fixed-line one adds nothing.
  bool has_type(const std::string& national) const {
    if (!general.matches(national)) return false;
    return std::any_of(types.begin(), types.end(),
                       [&](const Desc& type) { return type.matches(national); });
  }
};

// The regions of one calling code in the library's order, or none when
// one of them cannot be read (then the library is asked).
using CodeRegions = std::vector<std::unique_ptr<Region>>;

// Each calling code's regions, read from the metadata on the code's first
// use: most texts meet few codes, and reading one compiles its patterns.
class ValidityTables {
 public:
  // Null when the library must decide numbers of `code`.
  const CodeRegions* regions(int code) const {
    const auto at = static_cast<std::size_t>(code);
    std::call_once(once_[at], [this, code, at] { codes_[at] = build(code); });
    return codes_[at].get();
  }

 private:
  static std::unique_ptr<CodeRegions> build(int code) {
    std::list<std::string> names;
    PhoneNumberUtil::GetInstance()->GetRegionCodesForCountryCallingCode(code, &names);
    if (names.empty()) return nullptr;
    auto regions = std::make_unique<CodeRegions>();
    for (const std::string& name : names) {
      const PhoneMetadata* found = nullptr;
      for (const PhoneMetadata* metadata : PhoneMetadataIndex::instance().sharing(code)) {
        if (metadata->id() == name) found = metadata;
      }
      if (found == nullptr) return nullptr;
      regions->push_back(std::make_unique<Region>(*found));
      if (!regions->back()->readable) return nullptr;
    }
    return regions;
  }

  mutable std::array<std::once_flag, kCallingCodeLimit> once_;
  mutable std::array<std::unique_ptr<CodeRegions>, kCallingCodeLimit> codes_;
};

const ValidityTables& validity_tables() {
  // Never destroyed: threads still deciding at exit cannot see it go.
  static const ValidityTables* const tables = new ValidityTables;
  return *tables;
}

}  // namespace

std::optional<bool> number_is_valid(const PhoneNumber& number) {
  const int code = number.country_code();
  if (code <= 0 || code >= kCallingCodeLimit) return std::nullopt;
  const CodeRegions* found = validity_tables().regions(code);
  if (found == nullptr) return std::nullopt;
  const CodeRegions& regions = *found;
  std::string national;
  PhoneNumberUtil::GetInstance()->GetNationalSignificantNumber(number, &national);
  // The number belongs to the only region of its code, or else to the
  // first whose leading digits begin it or, lacking those, where it has a
  // type; it is valid if it has a type there.
  if (regions.size() == 1) return regions[0]->has_type(national);
  for (const auto& region : regions) {
    if (region->leading_digits != nullptr) {
      if (region->leading_digits->Match(national, 0, national.size(), RE2::ANCHOR_START, nullptr,
                                        0)) {
        return region->has_type(national);
      }
    } else if (region->has_type(national)) {
      return true;
    }
  }
  return false;
}

}  // namespace maradune::analyzer
