#include "phone_national_format.h"

#include <string_view>
#include <utility>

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

}  // namespace maradune::analyzer
