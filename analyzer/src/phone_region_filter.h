#ifndef MARADUNE_ANALYZER_PHONE_REGION_FILTER_H_
#define MARADUNE_ANALYZER_PHONE_REGION_FILTER_H_

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "phone_regions.h"

namespace maradune::analyzer {

// A set of regions of kPhoneRegions, by position in that list.
using PhoneRegionSet = std::bitset<kPhoneRegions.size()>;

// Tells, from a candidate's digits alone, which regions of kPhoneRegions
// cannot make the phone-number library parse it to a valid number, so that
// their parses may be skipped. Built from the library's own metadata: for
// each region, every national number that a parse with it as the default
// region can produce is a candidate's digits less an international prefix
// and calling code, a calling code, or national prefixes, and a valid number
// matches the general pattern of its calling code; its national format
// groups its digits as one of the formats of its calling code does.
// Whatever the metadata holds that this cannot follow exactly only widens
// the answer.
class PhoneRegionFilter {
 public:
  // The filter, built on first use and shared by every thread; it holds
  // nothing but what it read from the metadata. Building it compiles no
  // pattern: each region's patterns are compiled on its first query that
  // the index of digit counts and first digits does not settle.
  static const PhoneRegionFilter& instance();

  ~PhoneRegionFilter();
  PhoneRegionFilter(const PhoneRegionFilter&) = delete;
  PhoneRegionFilter& operator=(const PhoneRegionFilter&) = delete;

  struct Rules;  // what was read from the metadata; opaque

  // One candidate, asked about one region at a time, so that a decision
  // that stops at an early region reads no rules of the later ones. Refers
  // to the digits it was made from, which must outlive it.
  class Query {
   public:
    // Whether parsing the candidate for kPhoneRegions[index], or the same
    // digits after a "+" whose calling code is unknown, can give a valid
    // number (grouped as asked); true may also mean "cannot tell". Regions
    // outside the candidate's entry in the index answer without a pattern.
    bool possible(std::size_t index) const;

   private:
    friend class PhoneRegionFilter;
    Query() = default;

    const Rules* rules_ = nullptr;
    std::string_view digits_;
    PhoneRegionSet indexed_;           // regions its digits may confirm
    std::string key_;                  // the grouping, when one is asked for
    std::size_t key_id_ = 0;           // its number among the layouts' groupings
    bool keyed_ = false;
    std::size_t grouped_digits_ = 0;   // the digits the grouping holds
    PhoneRegionSet grouped_;           // regions whose formats can group so
    bool grouped_anywhere_ = true;     // whether any calling code's can
    // What the candidate can be after an international prefix, learnt as
    // regions ask: by prefix text, and by the prefix's length in digits
    // (0: not yet known, 1: invalid, 2: may be valid).
    mutable std::vector<std::int8_t> international_;
    mutable std::vector<std::int8_t> after_prefix_;
  };

  // `digits`: the ASCII digits that the parser keeps of a candidate written
  // without letters, extension marks or a "+" past its first character (the
  // digits after a leading "+", when it has one). `grouping`: the lengths of
  // the candidate's ASCII digit runs when the number's national format must
  // group its digits the same way, else null. Every region for which
  // parsing that candidate can give a valid number is possible() in the
  // answer.
  Query query(std::string_view digits, const std::vector<std::size_t>* grouping) const;

 private:
  PhoneRegionFilter();

  std::unique_ptr<const Rules> rules_;
};

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_PHONE_REGION_FILTER_H_
