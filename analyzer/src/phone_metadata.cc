#include "phone_metadata.h"

#include <phonenumbers/phonenumberutil.h>

namespace maradune::analyzer {

using i18n::phonenumbers::PhoneNumberUtil;

const PhoneMetadataIndex& PhoneMetadataIndex::instance() {
  static const PhoneMetadataIndex* const index = new PhoneMetadataIndex;
  return *index;
}

PhoneMetadataIndex::PhoneMetadataIndex()
    : sharing_(kCallingCodeLimit), main_(kCallingCodeLimit, nullptr) {
  read_ = collection_.ParseFromArray(i18n::phonenumbers::metadata_get(),
                                     i18n::phonenumbers::metadata_size());
  if (!read_) {
    collection_.Clear();
    return;
  }
  for (const Entry& entry : collection_.metadata()) {
    if (entry.id() != "001") regions_.emplace(entry.id(), &entry);
    const int code = entry.country_code();
    if (code > 0 && code < kCallingCodeLimit) sharing_[static_cast<std::size_t>(code)].push_back(&entry);
  }
  const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
  for (int code = 1; code < kCallingCodeLimit; ++code) {
    std::string name;
    util.GetRegionCodeForCountryCode(code, &name);
    for (const Entry* entry : sharing_[static_cast<std::size_t>(code)]) {
      if (entry->id() == name) {
        main_[static_cast<std::size_t>(code)] = entry;
        break;
      }
    }
  }
}

const PhoneMetadataIndex::Entry* PhoneMetadataIndex::region(std::string_view id) const {
  const auto found = regions_.find(id);
  return found == regions_.end() ? nullptr : found->second;
}

const std::vector<const PhoneMetadataIndex::Entry*>& PhoneMetadataIndex::sharing(int code) const {
  static const std::vector<const Entry*> kNone;
  if (code <= 0 || code >= kCallingCodeLimit) return kNone;
  return sharing_[static_cast<std::size_t>(code)];
}

const PhoneMetadataIndex::Entry* PhoneMetadataIndex::main(int code) const {
  if (code <= 0 || code >= kCallingCodeLimit) return nullptr;
  return main_[static_cast<std::size_t>(code)];
}

bool plain_syntax(std::string_view pattern) {
  // "{,n}" is a repetition to RE2 only.
  if (pattern.find("{,") != std::string_view::npos) return false;
  constexpr std::string_view kOperators = "[]-()?:|*+{},";
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '\\') {
      if (i + 1 == pattern.size() || pattern[i + 1] != 'd') return false;
      ++i;
    } else if ((c < '0' || c > '9') && kOperators.find(c) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

std::unique_ptr<RE2> compile_plain(const std::string& pattern) {
  if (!plain_syntax(pattern)) return nullptr;
  RE2::Options options;
  options.set_log_errors(false);
  auto re = std::make_unique<RE2>("(?:" + pattern + ")", options);
  if (!re->ok()) return nullptr;
  return re;
}

}  // namespace maradune::analyzer
