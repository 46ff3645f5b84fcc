// The regex layer on an arbitrary pattern and text. Checks that find()
// answers the first match of find_all(), that matches are ordered, disjoint,
// inside the text and on character boundaries, and, where the translation
// has nothing to rewrite (ASCII text, no \b \w \d \s), that the first match
// is exactly RE2's own.

#include <fuzzer/FuzzedDataProvider.h>
#include <re2/re2.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "maradune/base/utf8.h"
#include "regex.h"

namespace {

using maradune::analyzer::Regex;

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Whether `pattern` uses an escape whose meaning the translation changes
// (Unicode-aware classes and boundaries instead of RE2's ASCII ones).
bool uses_rewritten_escape(std::string_view pattern) {
  for (std::size_t i = 0; i + 1 < pattern.size(); ++i) {
    if (pattern[i] != '\\') continue;
    if (std::string_view("bBwWdDsS").find(pattern[i + 1]) != std::string_view::npos) return true;
    ++i;  // the escaped character is not the start of another escape
  }
  return false;
}

std::optional<Regex::Match> re2_first_match(std::string_view pattern, std::string_view text,
                                            bool* compiled) {
  RE2::Options options;
  options.set_encoding(RE2::Options::EncodingUTF8);
  options.set_log_errors(false);
  const RE2 re(pattern, options);
  *compiled = re.ok();
  re2::StringPiece found;
  if (!re.ok() || !re.Match(text, 0, text.size(), RE2::UNANCHORED, &found, 1)) return std::nullopt;
  const std::size_t start = static_cast<std::size_t>(found.data() - text.data());
  return Regex::Match{start, start + found.size()};
}

// Whether a class in `pattern` nests another class or combines sets with
// && -- ~~, which this syntax has and RE2 reads as literal characters.
bool uses_class_operations(std::string_view pattern) {
  int depth = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '\\') {
      ++i;
    } else if (c == '[') {
      if (depth > 0) return true;
      depth = 1;
      // A "]" right after the opening (or after "^") is a literal.
      if (i + 1 < pattern.size() && pattern[i + 1] == '^') ++i;
      if (i + 1 < pattern.size() && pattern[i + 1] == ']') ++i;
    } else if (c == ']' && depth > 0) {
      depth = 0;
    } else if (depth > 0 && i + 1 < pattern.size() && pattern[i + 1] == c &&
               (c == '&' || c == '-' || c == '~')) {
      return true;
    }
  }
  return false;
}

// Whether the pattern writes a repetition count with a leading zero, as in
// "d{01}". Our syntax reads that as a count; RE2 reads the braces as
// literal text, so the two are not compared there.
bool uses_zero_padded_count(std::string_view pattern) {
  for (std::size_t i = 0; i + 2 < pattern.size(); ++i) {
    if ((pattern[i] == '{' || pattern[i] == ',') && pattern[i + 1] == '0' &&
        pattern[i + 2] >= '0' && pattern[i + 2] <= '9') {
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string pattern = input.ConsumeRandomLengthString(256);
  const std::string text = input.ConsumeRemainingBytesAsString();

  const Regex re(pattern);
  FUZZ_CHECK(re.ok() == re.error().empty());
  FUZZ_CHECK(re.pattern() == pattern);
  if (!re.ok()) return 0;
  // Matching requires UTF-8; the callers guarantee it.
  if (maradune::base::check_utf8(text).has_value()) return 0;

  const std::vector<Regex::Match> all = re.find_all(text);
  const std::optional<Regex::Match> first = re.find(text);
  FUZZ_CHECK(all.empty() ? !first.has_value() : first == all.front());
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Regex::Match& m = all[i];
    FUZZ_CHECK(m.start <= m.end && m.end <= text.size());
    FUZZ_CHECK(maradune::base::is_char_boundary(text, m.start));
    FUZZ_CHECK(maradune::base::is_char_boundary(text, m.end));
    if (i > 0) {
      const Regex::Match& prev = all[i - 1];
      FUZZ_CHECK(prev.end <= m.start);
      // Two empty matches never stand at the same offset.
      FUZZ_CHECK(prev.start < m.start || prev.end < m.end);
    }
  }

  if (is_ascii(text) && !uses_rewritten_escape(pattern) && !uses_class_operations(pattern) &&
      !uses_zero_padded_count(pattern)) {
    bool re2_ok = false;
    const std::optional<Regex::Match> expected = re2_first_match(pattern, text, &re2_ok);
    if (re2_ok) {
      if (first != expected) {
        const auto show = [](const std::optional<Regex::Match>& m) {
          return m ? std::to_string(m->start) + "-" + std::to_string(m->end) : std::string("none");
        };
        std::fprintf(stderr, "pattern /%s/ text \"%s\": ours %s, RE2 %s\n", pattern.c_str(),
                     text.c_str(), show(first).c_str(), show(expected).c_str());
      }
      FUZZ_CHECK(first == expected);
    }
  }
  return 0;
}
