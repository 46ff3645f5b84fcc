#include "phone_national_format.h"

#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>
#include <utility>

#include "phone_metadata.h"

namespace maradune::analyzer {
namespace {

// The lengths that each group of a format pattern such as
// "(\d{3})(\d{3,4})" may take; nullopt for any other kind of pattern.
std::optional<std::vector<std::pair<int, int>>> group_lengths(std::string_view pattern) {
  std::size_t i = 0;
  auto number = [&](int* value) {
    if (i >= pattern.size() || pattern[i] < '0' || pattern[i] > '9') return false;
    *value = 0;
    while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9') {
      *value = *value * 10 + (pattern[i++] - '0');
      if (*value > 255) return false;
    }
    return true;
  };
  std::vector<std::pair<int, int>> groups;
  while (i < pattern.size()) {
    if (pattern.substr(i, 3) != "(\\d") return std::nullopt;
    i += 3;
    int low = 1;
    int high = 1;
    if (i < pattern.size() && pattern[i] == '{') {
      ++i;
      if (!number(&low)) return std::nullopt;
      high = low;
      if (i < pattern.size() && pattern[i] == ',') {
        ++i;
        if (!number(&high)) return std::nullopt;
      }
      if (i >= pattern.size() || pattern[i] != '}' || high < low) return std::nullopt;
      ++i;
    }
    if (i >= pattern.size() || pattern[i] != ')') return std::nullopt;
    ++i;
    groups.emplace_back(low, high);
  }
  return groups;
}

bool is_group_reference(std::string_view format, std::size_t i) {
  return format[i] == '$' && i + 1 < format.size() && format[i + 1] >= '0' && format[i + 1] <= '9';
}

// The format with its national prefix rule in place of its first group
// reference ("$1" in the rule standing for that reference), as the library
// writes a national format.
std::string with_national_prefix(std::string_view format, std::string_view rule) {
  std::size_t at = 0;
  while (at < format.size() && !is_group_reference(format, at)) ++at;
  if (at == format.size()) return std::string(format);
  std::string expanded;
  for (std::size_t i = 0; i < rule.size(); ++i) {
    if (rule.substr(i, 2) == "$1") {
      expanded += format.substr(at, 2);
      ++i;
    } else {
      expanded += rule[i];
    }
  }
  return std::string(format.substr(0, at)) + expanded + std::string(format.substr(at + 2));
}

// Adds to `out` every grouping that `format` gives a number whose pattern
// groups have `lengths`. False when the format refers to a group the
// pattern lacks, or would give too many groupings to list.
bool add_groupings(std::string_view format, const std::vector<std::pair<int, int>>& lengths,
                   std::set<Grouping>* out) {
  constexpr std::size_t kMostGroupings = 4096;
  struct Partial {
    Grouping runs;
    int run = 0;
  };
  std::vector<Partial> partials(1);
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (is_group_reference(format, i)) {
      const std::size_t group = static_cast<std::size_t>(format[++i] - '0');
      if (group == 0 || group > lengths.size()) return false;
      const auto [low, high] = lengths[group - 1];
      std::vector<Partial> longer;
      for (const Partial& partial : partials) {
        for (int length = low; length <= high; ++length) {
          longer.push_back({partial.runs, partial.run + length});
        }
      }
      if (longer.size() > kMostGroupings) return false;
      partials = std::move(longer);
    } else if (format[i] >= '0' && format[i] <= '9') {
      for (Partial& partial : partials) ++partial.run;
    } else {
      for (Partial& partial : partials) {
        if (partial.run != 0) partial.runs.push_back(static_cast<char>(partial.run));
        partial.run = 0;
      }
    }
  }
  for (Partial& partial : partials) {
    if (partial.run > 255) return false;
    if (partial.run != 0) partial.runs.push_back(static_cast<char>(partial.run));
    out->insert(std::move(partial.runs));
  }
  return true;
}

// How many digits `format` writes before the number, when it writes all of
// the number's `groups` groups in order after them and no other digit;
// nullopt for any other format.
std::optional<std::size_t> prefix_digits(std::string_view format, std::size_t groups) {
  std::size_t digits = 0;
  std::size_t next_group = 1;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (is_group_reference(format, i)) {
      if (static_cast<std::size_t>(format[++i] - '0') != next_group++) return std::nullopt;
    } else if (format[i] >= '0' && format[i] <= '9') {
      if (next_group != 1) return std::nullopt;
      ++digits;
    }
  }
  if (next_group != groups + 1) return std::nullopt;
  return digits;
}


using i18n::phonenumbers::NumberFormat;
using i18n::phonenumbers::PhoneMetadata;
using i18n::phonenumbers::PhoneNumber;

// Whether every "$" of `text` is a reference to a group from 1 to `groups`
// followed by no further digit, and it holds no "\": then the library's
// replacement reads it as plain text and those references.
bool plain_references(std::string_view text, std::size_t groups) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\') return false;
    if (text[i] != '$') continue;
    if (i + 1 >= text.size() || text[i + 1] < '1' ||
        static_cast<std::size_t>(text[i + 1] - '0') > groups) {
      return false;
    }
    if (i + 2 < text.size() && text[i + 2] >= '0' && text[i + 2] <= '9') return false;
    ++i;
  }
  return true;
}

// One national format of a calling code's main region, read so that the
// grouping it gives a number can be worked out without the library.
struct ReadFormat {
  bool readable = false;          // else the library must format
  std::unique_ptr<RE2> leading;   // its most detailed leading digits; null: any
  std::vector<std::pair<int, int>> lengths;  // of its pattern's groups
  std::size_t shortest = 0;       // the numbers its pattern fits, whole
  std::size_t longest = 0;
  std::string written;            // its format, national prefix rule applied
};

ReadFormat read_format(const NumberFormat& format) {
  ReadFormat read;
  const auto lengths = group_lengths(format.pattern());
  if (!lengths || lengths->empty() || lengths->size() > 9) return read;
  if (!plain_references(format.format(), lengths->size())) return read;
  read.written = format.format();
  const std::string& rule = format.national_prefix_formatting_rule();
  if (!rule.empty()) {
    if (!plain_references(rule, 1)) return read;
    read.written = with_national_prefix(read.written, rule);
  }
  if (format.leading_digits_pattern_size() > 0) {
    // The library tests the last, most detailed one, from the start.
    const std::string& leading =
        format.leading_digits_pattern(format.leading_digits_pattern_size() - 1);
    if (!plain_syntax(leading)) return read;
    RE2::Options options;
    options.set_log_errors(false);
    read.leading = std::make_unique<RE2>("(?:" + leading + ")", options);
    if (!read.leading->ok()) return read;
  }
  read.lengths = *lengths;
  for (const auto& [low, high] : read.lengths) {
    read.shortest += static_cast<std::size_t>(low);
    read.longest += static_cast<std::size_t>(high);
  }
  read.readable = true;
  return read;
}

// The formats the library picks from, in its order, for a calling code
// whose main region it knows; null when there is none.
using CodeFormats = std::vector<ReadFormat>;

// Reads the formats of `code`.
std::unique_ptr<CodeFormats> read_code_formats(int code) {
  // A number is formatted by the region its calling code names first.
  const PhoneMetadata* main = PhoneMetadataIndex::instance().main(code);
  if (main == nullptr) return nullptr;
  auto formats = std::make_unique<CodeFormats>();
  for (const NumberFormat& format : main->number_format()) formats->push_back(read_format(format));
  return formats;
}

// The formats of `code`, read on the code's first use: most texts meet few
// codes, and reading one compiles its leading digits.
const CodeFormats* code_formats(int code) {
  // Never destroyed: threads still deciding at exit cannot see it go.
  static const auto* const tables = new ByCallingCode<CodeFormats>;
  return (*tables)[static_cast<std::size_t>(code)].get([code] { return read_code_formats(code); });
}

}  // namespace

std::optional<std::vector<NationalWriting>> national_writings(
    const i18n::phonenumbers::NumberFormat& format) {
  const auto lengths = group_lengths(format.pattern());
  if (!lengths) return std::nullopt;
  std::vector<std::string> written = {format.format()};
  const std::string& rule = format.national_prefix_formatting_rule();
  if (!rule.empty()) written.push_back(with_national_prefix(format.format(), rule));
  std::vector<NationalWriting> writings;
  for (const std::string& text : written) {
    NationalWriting writing;
    if (!add_groupings(text, *lengths, &writing.groupings)) return std::nullopt;
    writing.digits_before = prefix_digits(text, lengths->size());
    writings.push_back(std::move(writing));
  }
  return writings;
}

std::optional<bool> national_grouping_is(const PhoneNumber& number,
                                         const std::vector<std::size_t>& groups) {
  // An extension is written after the number; a zero number may be written
  // as the text it was parsed from.
  if (number.has_extension() || number.national_number() == 0) return std::nullopt;
  const int code = number.country_code();
  if (code <= 0 || code >= kCallingCodeLimit) return std::nullopt;
  const CodeFormats* formats = code_formats(code);
  if (formats == nullptr) return std::nullopt;
  const std::string national = national_significant_number(number);
  const std::size_t size = national.size();

  // The first format whose leading digits begin the number and whose
  // pattern fits it whole; a row of digit groups fits every number of a
  // length between its shortest and longest.
  const ReadFormat* chosen = nullptr;
  for (const ReadFormat& format : *formats) {
    if (!format.readable) return std::nullopt;
    if (format.leading != nullptr &&
        !format.leading->Match(national, 0, size, RE2::ANCHOR_START, nullptr, 0)) {
      continue;
    }
    if (size >= format.shortest && size <= format.longest) {
      chosen = &format;
      break;
    }
  }
  // No format: the number is written as it is.
  if (chosen == nullptr) return groups.size() == 1 && groups[0] == size;

  // The pattern matches from the start, each group as long as the groups
  // after it allow; that covers the whole number.
  std::array<std::size_t, 9> taken{};
  std::size_t rest = size;
  std::size_t after = chosen->shortest;
  for (std::size_t k = 0; k < chosen->lengths.size(); ++k) {
    const auto [low, high] = chosen->lengths[k];
    after -= static_cast<std::size_t>(low);
    taken[k] = std::min(static_cast<std::size_t>(high), rest - after);
    rest -= taken[k];
  }

  std::size_t next = 0;
  std::size_t run = 0;
  auto end_run = [&] {
    if (run == 0) return true;
    const bool same = next < groups.size() && groups[next] == run;
    ++next;
    run = 0;
    return same;
  };
  const std::string& written = chosen->written;
  for (std::size_t i = 0; i < written.size(); ++i) {
    const char c = written[i];
    if (c == '$') {
      run += taken[static_cast<std::size_t>(written[++i] - '1')];
    } else if (c >= '0' && c <= '9') {
      ++run;
    } else if (!end_run()) {
      return false;
    }
  }
  return end_run() && next == groups.size();
}

}  // namespace maradune::analyzer
