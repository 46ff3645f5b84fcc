#ifndef MARADUNE_ANALYZER_PHONE_METADATA_H_
#define MARADUNE_ANALYZER_PHONE_METADATA_H_

#include <phonenumbers/phonemetadata.pb.h>
#include <phonenumbers/phonenumber.pb.h>
#include <re2/re2.h>

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The library keeps its compiled-in metadata behind these two functions,
// which its installed headers do not declare.
namespace i18n::phonenumbers {
int metadata_size();
const void* metadata_get();
}  // namespace i18n::phonenumbers

namespace maradune::analyzer {

// Calling codes have one to three digits: every one is below this.
inline constexpr int kCallingCodeLimit = 1000;

// The phone-number library's compiled-in metadata, read once per process
// and shared by every reader of it.
class PhoneMetadataIndex {
 public:
  using Entry = i18n::phonenumbers::PhoneMetadata;

  // The metadata, read on first use; never destroyed, so threads still
  // deciding at exit cannot see it go. Thread-safe.
  static const PhoneMetadataIndex& instance();

  // False when the library's metadata could not be read: every lookup
  // below then finds nothing.
  bool read() const { return read_; }

  // Every entry, in the library's order.
  const i18n::phonenumbers::PhoneMetadataCollection& collection() const { return collection_; }

  // The entry of a geographic region ("US"), or null.
  const Entry* region(std::string_view id) const;

  // The entries of every region that shares `code`, in the library's order:
  // main() first (empty for an unknown code).
  const std::vector<const Entry*>& sharing(int code) const;

  // The entry the library reads numbers of `code` by: that of the region
  // the code names first, or the code's non-geographic entry; null for an
  // unknown code.
  const Entry* main(int code) const;

  PhoneMetadataIndex(const PhoneMetadataIndex&) = delete;
  PhoneMetadataIndex& operator=(const PhoneMetadataIndex&) = delete;

 private:
  PhoneMetadataIndex();

  i18n::phonenumbers::PhoneMetadataCollection collection_;
  bool read_ = false;
  std::map<std::string, const Entry*, std::less<>> regions_;
  std::vector<std::vector<const Entry*>> sharing_;  // by calling code
  std::vector<const Entry*> main_;                  // by calling code
};

// A table read from the metadata on its first use and shared by every
// thread afterwards; reads after the first take no lock.
template <typename T>
class OnFirstUse {
 public:
  // The table that `make` (returning a std::unique_ptr<T>, perhaps null)
  // made on the first call; null if it made none.
  template <typename Make>
  const T* get(const Make& make) const {
    if (!made_.load(std::memory_order_acquire)) {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (!made_.load(std::memory_order_relaxed)) {
        value_ = make();
        made_.store(true, std::memory_order_release);
      }
    }
    return value_.get();
  }

 private:
  mutable std::mutex mutex_;
  mutable std::atomic<bool> made_{false};
  mutable std::unique_ptr<const T> value_;
};

// One table for each calling code, each made on the code's first use.
template <typename T>
using ByCallingCode = std::array<OnFirstUse<T>, kCallingCodeLimit>;

// The national significant number of `number`, leading zeros included, as
// PhoneNumberUtil::GetNationalSignificantNumber writes it.
std::string national_significant_number(const i18n::phonenumbers::PhoneNumber& number);

// Whether `pattern` uses only syntax that means the same to the library's
// regular-expression engine and to RE2 over ASCII digits: digits, "\d",
// classes, groups, alternation and counted or optional repetition.
bool plain_syntax(std::string_view pattern);

// The digits that a match of `pattern` (plain syntax) can begin with:
// every digit where a match may be empty or the pattern cannot be read.
std::bitset<10> first_digits(std::string_view pattern);

// What lengths the matches of a plain pattern have, by their first three
// digits: enough to decide most strings of digits without matching the
// pattern, where that pattern's automaton holds many alternatives.
class LeadingDigitLengths {
 public:
  // The table of `pattern` (plain syntax), worked out from the pattern's
  // own automaton; nullopt when it cannot be read so.
  static std::optional<LeadingDigitLengths> of(std::string_view pattern);

  // Whether `digits` (ASCII digits) match the pattern, where their length
  // and first three digits settle it: false when no match of that length
  // begins with them, true when every string of digits of that length
  // that begins with them matches. Nullopt where the pattern must be
  // matched, and for fewer than three digits or kLongestTabled or more.
  std::optional<bool> known_match(std::string_view digits) const;

  // Lengths from this on are not tabled.
  static constexpr std::size_t kLongestTabled = 32;

 private:
  LeadingDigitLengths() = default;

  // By the first three digits read as a number, bit L set: `some` when
  // some match of L digits begins with them, `every` when every string of
  // L digits that does is a match (as far as the pattern shows it plainly).
  std::vector<std::uint32_t> some_;
  std::vector<std::uint32_t> every_;
};

// `pattern` compiled for RE2 as a group, when it is of plain syntax and
// RE2 takes it; else null.
std::unique_ptr<RE2> compile_plain(const std::string& pattern);

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_PHONE_METADATA_H_
