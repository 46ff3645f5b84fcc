#include "phone_metadata.h"

#include <algorithm>
#include <bitset>
#include <string>

namespace maradune::analyzer {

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
    if (code > 0 && code < kCallingCodeLimit) {
      sharing_[static_cast<std::size_t>(code)].push_back(&entry);
    }
  }
  // The library lists a code's regions with the one it names first (the
  // only one, or the one marked main) ahead of the rest in order of name;
  // reading that from the metadata spares setting the library up.
  for (std::size_t code = 0; code < sharing_.size(); ++code) {
    std::vector<const Entry*>& sharing = sharing_[code];
    std::sort(sharing.begin(), sharing.end(), [](const Entry* a, const Entry* b) {
      if (a->main_country_for_code() != b->main_country_for_code()) {
        return a->main_country_for_code();
      }
      return a->id() < b->id();
    });
    if (sharing.size() == 1 || (!sharing.empty() && sharing[0]->main_country_for_code())) {
      main_[code] = sharing[0];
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

namespace {

// What a plain pattern's matches can begin with: the first digits, and
// whether a match may be empty. `ok` is false where the reader meets
// syntax it does not follow.
struct Beginning {
  std::bitset<10> digits;
  bool empty = true;
  bool ok = true;
};

// Reads plain syntax (digits, "\d", classes, groups, alternation and
// repetition) from `pattern[*at]` to the end of the alternation there.
class BeginningReader {
 public:
  explicit BeginningReader(std::string_view pattern) : pattern_(pattern) {}

  Beginning alternation() {
    Beginning result;
    result.empty = false;
    for (;;) {
      const Beginning branch = sequence();
      result.digits |= branch.digits;
      result.empty = result.empty || branch.empty;
      result.ok = result.ok && branch.ok;
      if (at_ >= pattern_.size() || pattern_[at_] != '|') return result;
      ++at_;
    }
  }

  bool at_end() const { return at_ == pattern_.size(); }

 private:
  Beginning sequence() {
    Beginning result;
    while (at_ < pattern_.size() && pattern_[at_] != '|' && pattern_[at_] != ')') {
      Beginning item = atom();
      if (!item.ok) return item;
      if (optional_repeat()) item.empty = true;
      if (result.empty) result.digits |= item.digits;
      result.empty = result.empty && item.empty;
    }
    return result;
  }

  Beginning atom() {
    Beginning result;
    result.empty = false;
    const char c = pattern_[at_];
    if (c >= '0' && c <= '9') {
      result.digits.set(static_cast<std::size_t>(c - '0'));
      ++at_;
    } else if (pattern_.substr(at_).starts_with("\\d")) {
      result.digits.set();
      at_ += 2;
    } else if (c == '[') {
      result.ok = digit_class(&result.digits);
    } else if (c == '(') {
      at_ += pattern_.substr(at_).starts_with("(?:") ? 3 : 1;
      result = alternation();
      if (at_ >= pattern_.size() || pattern_[at_] != ')') result.ok = false;
      ++at_;
    } else {
      result.ok = false;
    }
    return result;
  }

  // Reads "[...]" of digits, ranges of digits and "\d".
  bool digit_class(std::bitset<10>* digits) {
    ++at_;
    while (at_ < pattern_.size() && pattern_[at_] != ']') {
      if (pattern_.substr(at_).starts_with("\\d")) {
        digits->set();
        at_ += 2;
        continue;
      }
      const char low = pattern_[at_];
      char high = low;
      if (at_ + 2 < pattern_.size() && pattern_[at_ + 1] == '-' && pattern_[at_ + 2] != ']') {
        high = pattern_[at_ + 2];
        at_ += 2;
      }
      if (low < '0' || high > '9' || high < low) return false;
      for (char d = low; d <= high; ++d) digits->set(static_cast<std::size_t>(d - '0'));
      ++at_;
    }
    if (at_ == pattern_.size()) return false;
    ++at_;
    return true;
  }

  // Skips a repetition after an atom; true when it allows none.
  bool optional_repeat() {
    if (at_ >= pattern_.size()) return false;
    bool none = false;
    const char c = pattern_[at_];
    if (c == '?' || c == '*') {
      none = true;
      ++at_;
    } else if (c == '+') {
      ++at_;
    } else if (c == '{') {
      const std::size_t close = pattern_.find('}', at_);
      if (close == std::string_view::npos) return false;
      none = pattern_[at_ + 1] == '0' && (pattern_[at_ + 2] == ',' || pattern_[at_ + 2] == '}');
      at_ = close + 1;
    } else {
      return false;
    }
    if (at_ < pattern_.size() && pattern_[at_] == '?') ++at_;  // lazy: the same matches
    return none;
  }

  std::string_view pattern_;
  std::size_t at_ = 0;
};

}  // namespace

std::bitset<10> first_digits(std::string_view pattern) {
  BeginningReader reader(pattern);
  const Beginning beginning = reader.alternation();
  if (!beginning.ok || beginning.empty || !reader.at_end()) return std::bitset<10>().set();
  return beginning.digits;
}

std::string national_significant_number(const i18n::phonenumbers::PhoneNumber& number) {
  std::string national;
  if (number.italian_leading_zero()) {
    national.assign(static_cast<std::size_t>(std::max(number.number_of_leading_zeros(), 0)), '0');
  }
  national += std::to_string(number.national_number());
  return national;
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
