#include "phone_validity.h"

#include <phonenumbers/phonemetadata.pb.h>
#include <phonenumbers/phonenumberutil.h>
#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "phone_national_format.h"

namespace maradune::analyzer {
namespace {

using i18n::phonenumbers::PhoneMetadata;
using i18n::phonenumbers::PhoneMetadataCollection;
using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberDesc;
using i18n::phonenumbers::PhoneNumberUtil;

constexpr int kCallingCodeLimit = 1000;

// A pattern RE2 reads as the library does, compiled; null when it is not
// plain or RE2 refuses it. "{,n}" is a repetition to RE2 only.
std::unique_ptr<RE2> compile_plain(const std::string& pattern) {
  if (!plain_syntax(pattern) || pattern.find("{,") != std::string::npos) return nullptr;
  RE2::Options options;
  options.set_log_errors(false);
  auto re = std::make_unique<RE2>("(?:" + pattern + ")", options);
  if (!re->ok()) return nullptr;
  return re;
}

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
  std::vector<Desc> types;  // every type but mobile
  bool mobile_counts = false;
  Desc mobile;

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
    for (const PhoneNumberDesc* type :
         {&metadata.premium_rate(), &metadata.toll_free(), &metadata.shared_cost(),
          &metadata.voip(), &metadata.personal_number(), &metadata.pager(), &metadata.uan(),
          &metadata.voicemail(), &metadata.fixed_line()}) {
      read(&types.emplace_back(), *type);
    }
    mobile_counts = !metadata.same_mobile_and_fixed_line_pattern();
    read(&mobile, metadata.mobile());
  }

  // Whether the number has a type other than unknown here.
  bool has_type(const std::string& national) const {
    if (!general.matches(national)) return false;
    for (const Desc& type : types) {
      if (type.matches(national)) return true;
    }
    return mobile_counts && mobile.matches(national);
  }
};

// For each calling code, its regions in the library's order; a code with
// an unreadable region is left to the library.
struct ValidityTables {
  std::array<std::vector<std::unique_ptr<Region>>, kCallingCodeLimit> regions;
  std::array<bool, kCallingCodeLimit> known{};
};

const ValidityTables& validity_tables() {
  // Never destroyed: threads still deciding at exit cannot see it go.
  static const ValidityTables* const tables = [] {
    auto* built = new ValidityTables;
    PhoneMetadataCollection collection;
    if (!read_phone_metadata(&collection)) {
      return built;
    }
    const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
    for (int code = 1; code < kCallingCodeLimit; ++code) {
      std::list<std::string> names;
      util.GetRegionCodesForCountryCallingCode(code, &names);
      if (names.empty()) continue;
      auto& regions = built->regions[static_cast<std::size_t>(code)];
      bool readable = true;
      for (const std::string& name : names) {
        const PhoneMetadata* found = nullptr;
        for (const PhoneMetadata& metadata : collection.metadata()) {
          if (metadata.id() == name && metadata.country_code() == code) found = &metadata;
        }
        if (found == nullptr) {
          readable = false;
          break;
        }
        regions.push_back(std::make_unique<Region>(*found));
        readable = readable && regions.back()->readable;
      }
      built->known[static_cast<std::size_t>(code)] = readable;
    }
    return built;
  }();
  return *tables;
}

}  // namespace

std::optional<bool> number_is_valid(const PhoneNumber& number) {
  const int code = number.country_code();
  if (code <= 0 || code >= kCallingCodeLimit) return std::nullopt;
  const ValidityTables& tables = validity_tables();
  if (!tables.known[static_cast<std::size_t>(code)]) return std::nullopt;
  std::string national;
  PhoneNumberUtil::GetInstance()->GetNationalSignificantNumber(number, &national);
  const auto& regions = tables.regions[static_cast<std::size_t>(code)];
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
