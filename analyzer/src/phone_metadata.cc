#include "phone_metadata.h"

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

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

// Reads "[...]" of digits, ranges of digits and "\d" at `pattern[*at]`
// into `digits`; false where it holds anything else.
bool read_digit_class(std::string_view pattern, std::size_t* at, std::bitset<10>* digits) {
  std::size_t i = *at + 1;
  while (i < pattern.size() && pattern[i] != ']') {
    if (pattern.substr(i).starts_with("\\d")) {
      digits->set();
      i += 2;
      continue;
    }
    const char low = pattern[i];
    char high = low;
    if (i + 2 < pattern.size() && pattern[i + 1] == '-' && pattern[i + 2] != ']') {
      high = pattern[i + 2];
      i += 2;
    }
    if (low < '0' || high > '9' || high < low) return false;
    for (char d = low; d <= high; ++d) digits->set(static_cast<std::size_t>(d - '0'));
    ++i;
  }
  if (i == pattern.size()) return false;
  *at = i + 1;
  return true;
}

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
      result.ok = read_digit_class(pattern_, &at_, &result.digits);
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

// The position automaton of a plain pattern: one position for each digit
// atom (counted repetitions written out), which positions may come first
// and last, and which may follow each. It accepts exactly the pattern's
// matches, so what it shows of them is exact.
struct Automaton {
  std::vector<std::bitset<10>> digits;  // what each position reads
  // What may follow position p: next[next_begin[p]] up to next_begin[p + 1].
  std::vector<std::uint32_t> next_begin;
  std::vector<std::uint32_t> next;
  std::vector<std::uint32_t> first;
  std::vector<std::uint32_t> last;
  bool empty = false;  // whether the empty string matches

  std::span<const std::uint32_t> followers(std::uint32_t position) const {
    return std::span<const std::uint32_t>(next).subspan(
        next_begin[position], next_begin[position + 1] - next_begin[position]);
  }
};

// Where the written-out repetitions would make the automaton too large to
// be worth building; no metadata pattern comes near.
constexpr std::size_t kMostPositions = 1 << 14;

// Builds the automaton of plain syntax: digits, "\d", classes of digits
// and ranges, groups, alternation and repetition.
class AutomatonReader {
 public:
  explicit AutomatonReader(std::string_view pattern) : pattern_(pattern) {}

  // The automaton, or nullopt where the syntax is not plain or too large.
  std::optional<Automaton> read() {
    Fragment whole = alternation();
    if (!ok_ || at_ != pattern_.size()) return std::nullopt;
    automaton_.first = std::move(whole.first);
    automaton_.last = std::move(whole.last);
    automaton_.empty = whole.empty;
    std::sort(edges_.begin(), edges_.end());
    edges_.erase(std::unique(edges_.begin(), edges_.end()), edges_.end());
    automaton_.next_begin.assign(automaton_.digits.size() + 1, 0);
    for (const auto& [from, to] : edges_) ++automaton_.next_begin[from + 1];
    for (std::size_t p = 1; p < automaton_.next_begin.size(); ++p) {
      automaton_.next_begin[p] += automaton_.next_begin[p - 1];
    }
    automaton_.next.reserve(edges_.size());
    for (const auto& [from, to] : edges_) automaton_.next.push_back(to);
    return std::move(automaton_);
  }

 private:
  struct Fragment {
    std::vector<std::uint32_t> first;
    std::vector<std::uint32_t> last;
    bool empty = true;
  };

  static void add(std::vector<std::uint32_t>* to, const std::vector<std::uint32_t>& from) {
    to->insert(to->end(), from.begin(), from.end());
  }

  void link(const std::vector<std::uint32_t>& from, const std::vector<std::uint32_t>& to) {
    for (std::uint32_t a : from) {
      for (std::uint32_t b : to) edges_.emplace_back(a, b);
    }
  }

  // `a` followed by `b`, into `a`.
  void then(Fragment* a, Fragment&& b) {
    link(a->last, b.first);
    if (a->empty) add(&a->first, b.first);
    if (b.empty) {
      add(&a->last, b.last);
    } else {
      a->last = std::move(b.last);
    }
    a->empty = a->empty && b.empty;
  }

  Fragment alternation() {
    Fragment result = sequence();
    while (ok_ && at_ < pattern_.size() && pattern_[at_] == '|') {
      ++at_;
      const Fragment branch = sequence();
      add(&result.first, branch.first);
      add(&result.last, branch.last);
      result.empty = result.empty || branch.empty;
    }
    return result;
  }

  Fragment sequence() {
    Fragment result;
    while (ok_ && at_ < pattern_.size() && pattern_[at_] != '|' && pattern_[at_] != ')') {
      then(&result, repeated());
    }
    return result;
  }

  // An atom and its repetition, written out: the required copies, then
  // optional ones, or one that loops where there is no upper bound.
  Fragment repeated() {
    const std::size_t start = at_;
    Fragment result = atom();
    std::size_t least = 1;
    std::size_t most = 1;
    if (!ok_ || !quantifier(&least, &most)) return result;
    const std::size_t after = at_;
    if (least == 0) result.empty = true;
    const std::size_t copies = most == kUnbounded ? std::max<std::size_t>(least, 1) : most;
    for (std::size_t k = 1; ok_ && k < copies; ++k) {
      at_ = start;
      Fragment copy = atom();
      if (k >= least) copy.empty = true;
      then(&result, std::move(copy));
    }
    if (most == kUnbounded) {
      // One more copy that may repeat or be left out stands for every
      // further one.
      at_ = start;
      Fragment loop = atom();
      link(loop.last, loop.first);
      loop.empty = true;
      then(&result, std::move(loop));
    }
    at_ = after;
    if (most == 0) result = Fragment();
    return result;
  }

  static constexpr std::size_t kUnbounded = SIZE_MAX;

  // Reads "?", "*", "+", "{n}", "{n,}" or "{n,m}" (and a lazy "?" after,
  // which matches the same strings); false when none follows.
  bool quantifier(std::size_t* least, std::size_t* most) {
    if (at_ >= pattern_.size()) return false;
    const char c = pattern_[at_];
    if (c == '?') {
      *least = 0;
      *most = 1;
      ++at_;
    } else if (c == '*' || c == '+') {
      *least = c == '*' ? 0 : 1;
      *most = kUnbounded;
      ++at_;
    } else if (c == '{') {
      ++at_;
      if (!number(least)) return false;
      *most = *least;
      if (at_ < pattern_.size() && pattern_[at_] == ',') {
        ++at_;
        *most = kUnbounded;
        if (at_ < pattern_.size() && pattern_[at_] != '}' && !number(most)) return false;
      }
      if (at_ >= pattern_.size() || pattern_[at_] != '}' || *most < *least) return fail();
      ++at_;
    } else {
      return false;
    }
    if (at_ < pattern_.size() && pattern_[at_] == '?') ++at_;
    return true;
  }

  bool number(std::size_t* value) {
    const std::size_t begin = at_;
    *value = 0;
    while (at_ < pattern_.size() && pattern_[at_] >= '0' && pattern_[at_] <= '9' &&
           at_ - begin < 4) {
      *value = *value * 10 + static_cast<std::size_t>(pattern_[at_] - '0');
      ++at_;
    }
    return at_ > begin || fail();
  }

  bool fail() {
    ok_ = false;
    return false;
  }

  Fragment atom() {
    const char c = pattern_[at_];
    std::bitset<10> digits;
    if (c >= '0' && c <= '9') {
      digits.set(static_cast<std::size_t>(c - '0'));
      ++at_;
    } else if (pattern_.substr(at_).starts_with("\\d")) {
      digits.set();
      at_ += 2;
    } else if (c == '[') {
      if (!read_digit_class(pattern_, &at_, &digits)) fail();
    } else if (c == '(') {
      at_ += pattern_.substr(at_).starts_with("(?:") ? 3 : 1;
      Fragment inner = alternation();
      if (at_ >= pattern_.size() || pattern_[at_] != ')') fail();
      ++at_;
      return inner;
    } else {
      fail();
    }
    if (!ok_ || automaton_.digits.size() >= kMostPositions) {
      fail();
      return Fragment();
    }
    const auto position = static_cast<std::uint32_t>(automaton_.digits.size());
    automaton_.digits.push_back(digits);
    return Fragment{{position}, {position}, false};
  }

  std::string_view pattern_;
  std::size_t at_ = 0;
  bool ok_ = true;
  Automaton automaton_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> edges_;  // from, to
};

std::optional<Automaton> automaton_of(std::string_view pattern) {
  if (!plain_syntax(pattern)) return std::nullopt;
  return AutomatonReader(pattern).read();
}

}  // namespace

std::bitset<10> first_digits(std::string_view pattern) {
  BeginningReader reader(pattern);
  const Beginning beginning = reader.alternation();
  if (!beginning.ok || beginning.empty || !reader.at_end()) return std::bitset<10>().set();
  return beginning.digits;
}

std::optional<LeadingDigitLengths> LeadingDigitLengths::of(std::string_view pattern) {
  const std::optional<Automaton> automaton = automaton_of(pattern);
  if (!automaton) return std::nullopt;
  const std::size_t positions = automaton->digits.size();
  // For each position, the lengths of what may follow it to the end of a
  // match: `some` string of each length, or `every` string of each length
  // along positions that read any digit. Settled when a sweep changes
  // nothing; lengths past the table fall off the top, never asked about.
  auto settle = [&](bool every) {
    std::vector<std::uint32_t> after(positions, 0);
    for (std::uint32_t position : automaton->last) after[position] = 1u;
    for (bool changed = true; changed;) {
      changed = false;
      for (std::size_t p = positions; p-- > 0;) {
        std::uint32_t lengths = after[p];
        for (std::uint32_t next : automaton->followers(static_cast<std::uint32_t>(p))) {
          if (!every || automaton->digits[next].all()) lengths |= after[next] << 1;
        }
        if (lengths != after[p]) {
          after[p] = lengths;
          changed = true;
        }
      }
    }
    return after;
  };
  const std::vector<std::uint32_t> some = settle(false);
  const std::vector<std::uint32_t> every = settle(true);
  LeadingDigitLengths table;
  table.some_.assign(1000, 0);
  table.every_.assign(1000, 0);
  // The positions that can read the second digit of a match beginning
  // with the first two, each listed once; the third digit is read off the
  // positions that follow them.
  std::vector<std::uint32_t> seen(positions, 0);
  std::uint32_t stamp = 0;
  std::vector<std::uint32_t> one;
  std::vector<std::uint32_t> two;
  for (std::size_t a = 0; a < 10; ++a) {
    one.clear();
    for (std::uint32_t position : automaton->first) {
      if (automaton->digits[position][a]) one.push_back(position);
    }
    for (std::size_t b = 0; b < 10 && !one.empty(); ++b) {
      two.clear();
      ++stamp;
      for (std::uint32_t position : one) {
        for (std::uint32_t next : automaton->followers(position)) {
          if (automaton->digits[next][b] && seen[next] != stamp) {
            seen[next] = stamp;
            two.push_back(next);
          }
        }
      }
      const std::size_t row = a * 100 + b * 10;
      for (std::uint32_t position : two) {
        for (std::uint32_t next : automaton->followers(position)) {
          for (std::size_t c = 0; c < 10; ++c) {
            if (!automaton->digits[next][c]) continue;
            table.some_[row + c] |= some[next] << 3;
            table.every_[row + c] |= every[next] << 3;
          }
        }
      }
    }
  }
  return table;
}

std::optional<bool> LeadingDigitLengths::known_match(std::string_view digits) const {
  if (digits.size() < 3 || digits.size() >= kLongestTabled) return std::nullopt;
  const std::size_t leading = static_cast<std::size_t>(digits[0] - '0') * 100 +
                              static_cast<std::size_t>(digits[1] - '0') * 10 +
                              static_cast<std::size_t>(digits[2] - '0');
  const std::uint32_t length = 1u << digits.size();
  if ((some_[leading] & length) == 0) return false;
  if ((every_[leading] & length) != 0) return true;
  return std::nullopt;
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
