// Regex against ICU's backtracking matcher, an implementation of the same
// leftmost-first semantics that shares no code with the translation layer.
// Random patterns of the supported grammar run over random multi-script
// texts; ICU gets each pattern with \d \s \w spelled out as the same
// Unicode sets, \b written with lookarounds, "." as [^\n] and the (?U) flag
// resolved into each repetition, and its matches are iterated the way
// Regex::find_all iterates (no empty match where the previous one ended).
//
// Regex against its own exact programs: it searches first with wide ones,
// whose large classes take every non-ASCII character, and must report
// exactly what the exact programs alone report, on long texts that put
// non-ASCII word characters, digits, spaces and symbols next to, inside and
// away from matches, searched whole and in windows cut right at the
// matches' neighbours.

#include <unicode/uregex.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "country_recognizers.h"
#include "general_recognizers.h"
#include "maradune/analyzer/internal_fault.h"
#include "recognizer_table.h"
#include "regex.h"
#include "regex_exact_path.h"

namespace maradune::analyzer {
namespace {

using Spans = std::vector<std::pair<size_t, size_t>>;

// The offset just past the character that starts at `i`.
int64_t next_char(const std::string& text, int64_t i) {
  ++i;
  while (i < static_cast<int64_t>(text.size()) && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) {
    ++i;
  }
  return i;
}

// The offset of the character that ends at `i` (i > 0).
size_t previous_char(const std::string& text, size_t i) {
  --i;
  while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
  return i;
}

Spans ours(const Regex& re, const std::string& text) {
  Spans out;
  for (const Regex::Match& m : re.find_all(text)) out.emplace_back(m.start, m.end);
  return out;
}

// ICU's C regex API over UTF-8 text, iterated the way Regex::find_all
// iterates.
class IcuRegexApi {
 public:
  // `pattern` (UTF-8) compiled, or null with `error` set when ICU refuses
  // it. Release with close().
  URegularExpression* compile(const std::string& pattern, std::string* error) const {
    // Wrapped, since ICU refuses an empty pattern.
    const icu::UnicodeString utf16 = icu::UnicodeString::fromUTF8("(?:" + pattern + ")");
    UParseError parse_error;
    UErrorCode status = U_ZERO_ERROR;
    URegularExpression* re = uregex_open(utf16.getBuffer(), utf16.length(), 0, &parse_error, &status);
    if (U_FAILURE(status)) *error = u_errorName(status);
    return U_SUCCESS(status) ? re : nullptr;
  }

  void close(URegularExpression* re) const { uregex_close(re); }

  // The matches of `re` in the UTF-8 `text`, byte offsets, iterated as
  // Regex::find_all does; false when ICU fails.
  bool find_all(URegularExpression* re, const std::string& text, Spans* out) const {
    UErrorCode status = U_ZERO_ERROR;
    UText* input = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    uregex_setUText(re, input, &status);
    const auto size = static_cast<int64_t>(text.size());
    int64_t from = 0;
    int64_t last_end = -1;
    while (U_SUCCESS(status) && from <= size && uregex_find64(re, from, &status)) {
      const int64_t start = uregex_start64(re, 0, &status);
      const int64_t end = uregex_end64(re, 0, &status);
      if (start == end && start == last_end) {
        if (start == size) break;
        from = next_char(text, start);
        continue;
      }
      out->emplace_back(static_cast<size_t>(start), static_cast<size_t>(end));
      last_end = end;
      from = start == end ? (end == size ? size + 1 : next_char(text, end)) : end;
    }
    utext_close(input);
    return U_SUCCESS(status);
  }
};

// The same class in both syntaxes: ours, and ICU's set expression.
struct ClassPair {
  const char* ours;
  const char* icu;
};

constexpr const char* kIcuWord = R"(\p{Alphabetic}\p{M}\p{Nd}\p{Pc}\p{Join_Control})";

// A pattern written twice: for Regex and for ICU.
struct Written {
  std::string ours;
  std::string icu;
  bool nullable = false;
  bool single = false;  // one literal, class or dot: repeated without a group
};

// The flags in force at a point of a generated pattern.
struct Scope {
  bool fold = false;      // i
  bool swap = false;      // U
  bool multi = false;     // m
  bool dot_all = false;   // s
};

// Random patterns of the grammar Regex accepts. Repetitions apply only to
// items that cannot match nothing: there backtracking matchers and
// automata part ways on purpose, and Regex refuses the unsafe cases anyway.
// Case folding is limited to letters whose simple and full folds agree
// (ICU folds literals fully) and to positive classes (ICU closes a negated
// class over case in another order). Line anchors count "\n" only.
class PatternGenerator {
 public:
  explicit PatternGenerator(std::mt19937& rng) : rng_(rng) {}

  Written pattern() {
    Written out;
    Scope scope;
    std::string flags;
    if (chance(0.25)) scope.fold = true, flags += "i";
    if (chance(0.15)) scope.multi = true, flags += "m";
    if (chance(0.15)) scope.dot_all = true, flags += "s";
    if (chance(0.3)) scope.swap = true, flags += "U";
    if (!flags.empty()) out.ours = "(?" + flags + ")";
    if (scope.fold) out.icu = "(?i)";
    const bool lead = chance(0.4), trail = chance(0.4);
    const std::string boundary =
        std::string("(?:(?<=[") + kIcuWord + "])(?![" + kIcuWord + "])|(?<![" + kIcuWord +
        "])(?=[" + kIcuWord + "]))";
    if (lead) out.ours += R"(\b)", out.icu += boundary;
    // A top-level alternative may not hold \b of its own: group them.
    Written body = alternation(0, scope);
    const bool group = (lead || trail) && chance(0.9);
    out.ours += group ? "(?:" + body.ours + ")" : body.ours;
    out.icu += group ? "(?:" + body.icu + ")" : body.icu;
    if (trail) out.ours += R"(\b)", out.icu += boundary;
    return out;
  }

 private:
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }

  Written alternation(int depth, const Scope& scope) {
    Written out = concat(depth, scope);
    const int more = depth < 2 && chance(0.25) ? 1 + pick(2) : 0;
    for (int i = 0; i < more; ++i) {
      Written next = concat(depth, scope);
      out.ours += "|" + next.ours;
      out.icu += "|" + next.icu;
      out.nullable = out.nullable || next.nullable;
    }
    return out;
  }

  Written concat(int depth, const Scope& scope) {
    Written out{"", "", true};
    const int items = 1 + pick(3);
    for (int i = 0; i < items; ++i) {
      Written next = item(depth, scope);
      out.ours += next.ours;
      out.icu += next.icu;
      out.nullable = out.nullable && next.nullable;
    }
    return out;
  }

  Written item(int depth, const Scope& scope) {
    Written out = atom(depth, scope);
    if (out.nullable || !chance(0.45)) return out;
    static const std::pair<const char*, bool> kRepeats[] = {
        {"*", true}, {"+", false}, {"?", true}, {"{2}", false},
        {"{1,3}", false}, {"{2,}", false}, {"{0,2}", true},
    };
    const auto& [repeat, may_be_empty] = kRepeats[pick(std::size(kRepeats))];
    const bool lazy_mark = chance(0.35);
    if (!out.single) out.ours = "(?:" + out.ours + ")", out.icu = "(?:" + out.icu + ")";
    out.ours += std::string(repeat) + (lazy_mark ? "?" : "");
    out.icu += std::string(repeat) + (lazy_mark != scope.swap ? "?" : "");
    out.nullable = may_be_empty;
    out.single = false;
    return out;
  }

  Written atom(int depth, const Scope& scope) {
    switch (pick(depth < 2 ? 8 : 6)) {
      case 0:
      case 1: {
        // Literals; "." escaped. Only fold-safe letters inside (?i).
        static const char* kPlain[] = {"a", "b", "x", "k", "1", "\\.", "#", "_", " ", "д", "é",
                                       "\xD9\xA3", "号", "\xF0\x9F\x98\x80", "\\n"};
        static const char* kFoldable[] = {"a", "b", "k", "x", "д", "é", "σ", "ǅ", "\xE2\x84\xAA"};
        const char* lit = scope.fold ? kFoldable[pick(std::size(kFoldable))]
                                     : kPlain[pick(std::size(kPlain))];
        return {lit, lit, false, true};
      }
      case 2: {
        static const ClassPair kPositive[] = {
            {R"(\d)", R"(\p{Nd})"},
            {R"(\s)", R"(\p{White_Space})"},
            {R"(\w)", "[\\p{Alphabetic}\\p{M}\\p{Nd}\\p{Pc}\\p{Join_Control}]"},
            {"[a-z]", "[a-z]"},
            {"[abд#]", "[abд#]"},
            {R"([\dx])", R"([\p{Nd}x])"},
            {R"([\w.])", "[\\p{Alphabetic}\\p{M}\\p{Nd}\\p{Pc}\\p{Join_Control}.]"},
            // Large classes whose folds reach ASCII only through the Kelvin
            // sign or the long s.
            {R"([\p{Greek}\x{212A}])", R"([\p{Greek}\x{212A}])"},
            {R"([\p{Cyrillic}\x{17F}\d])", R"([\p{Cyrillic}\x{17F}\p{Nd}])"},
        };
        static const ClassPair kNegative[] = {
            {R"(\D)", R"(\P{Nd})"},
            {R"(\S)", R"(\P{White_Space})"},
            {R"(\W)", "[^\\p{Alphabetic}\\p{M}\\p{Nd}\\p{Pc}\\p{Join_Control}]"},
            {"[^a]", "[^a]"},
            {R"([^\d.])", R"([^\p{Nd}.])"},
            {R"([^\s#])", R"([^\p{White_Space}#])"},
        };
        const bool negative = !scope.fold && chance(0.4);
        const ClassPair& c = negative ? kNegative[pick(std::size(kNegative))]
                                      : kPositive[pick(std::size(kPositive))];
        return {c.ours, c.icu, false, true};
      }
      case 3:
        return {".", scope.dot_all ? R"([\s\S])" : R"([^\n])", false, true};
      case 4:
        // Rarely empty: next to \b an item that can match nothing is refused.
        if (chance(0.25)) return {"", "", true};
        return {"x", "x", false, true};
      case 5: {
        // Anchors: of the text, or of its lines under (?m).
        switch (pick(4)) {
          case 0: return {"^", scope.multi ? R"((?:\A|(?<=\n)))" : R"(\A)", true};
          case 1: return {"$", scope.multi ? R"((?=\n|\z))" : R"(\z)", true};
          case 2: return {R"(\A)", R"(\A)", true};
          default: return {R"(\z)", R"(\z)", true};
        }
      }
      case 6: {
        Written inner = alternation(depth + 1, scope);
        return {"(?:" + inner.ours + ")", "(?:" + inner.icu + ")", inner.nullable};
      }
      default: {
        // A scoped flag, set or cleared.
        Scope inner = scope;
        std::string flag;
        switch (pick(4)) {
          case 0: inner.fold = !scope.fold, flag = scope.fold ? "-i" : "i"; break;
          case 1: inner.swap = !scope.swap, flag = scope.swap ? "-U" : "U"; break;
          case 2: inner.multi = !scope.multi, flag = scope.multi ? "-m" : "m"; break;
          default: inner.dot_all = !scope.dot_all, flag = scope.dot_all ? "-s" : "s"; break;
        }
        Written body = alternation(depth + 1, inner);
        const std::string icu_flag = inner.fold == scope.fold ? "" : (inner.fold ? "i" : "-i");
        return {"(?" + flag + ":" + body.ours + ")", "(?" + icu_flag + ":" + body.icu + ")",
                body.nullable};
      }
    }
  }

  std::mt19937& rng_;
};

std::string random_text(std::mt19937& rng) {
  static const char* kPieces[] = {
      "a", "b", "x", "k", "A", "B", "X", "K", "\xE2\x84\xAA", "1", "7", "\xD9\xA3", "\xEF\xBC\x93",
      "д", "Д", "é", "É", "σ", "ς", "Σ", "ǅ", "ǆ", "Ǆ", "\xC5\xBF", "号", "\xF0\x9F\x98\x80", " ",
      "\n", "\xC2\xA0", "\xE3\x80\x80", ".", "#", "-", "_", "\xCC\x81", "\xE2\x80\x8D", "s", "S",
  };
  std::string text;
  const int length = std::uniform_int_distribution<int>(0, 12)(rng);
  for (int i = 0; i < length; ++i) {
    text += kPieces[std::uniform_int_distribution<size_t>(0, std::size(kPieces) - 1)(rng)];
  }
  return text;
}

TEST(RegexDifferentialTest, AgreesWithIcuOnRandomPatternsAndTexts) {
  const IcuRegexApi icu;
  std::mt19937 rng(20261212);
  PatternGenerator generate(rng);
  int compared = 0, refused = 0, failures = 0;
  for (int round = 0; round < 1200; ++round) {
    const Written p = generate.pattern();
    const Regex re(p.ours);
    if (!re.ok()) {
      ++refused;
      continue;
    }
    std::string error;
    URegularExpression* reference = icu.compile(p.icu, &error);
    ASSERT_NE(reference, nullptr) << p.icu << ": " << error;
    for (int t = 0; t < 16 && failures < 10; ++t) {
      const std::string text = random_text(rng);
      Spans expected;
      ASSERT_TRUE(icu.find_all(reference, text, &expected)) << p.icu;
      ++compared;
      const Spans got = ours(re, text);
      if (got != expected) {
        ++failures;
        ADD_FAILURE() << "pattern " << p.ours << "\n  as ICU " << p.icu << "\n  text \"" << text
                      << "\"\n  Regex " << testing::PrintToString(got) << "\n  ICU   "
                      << testing::PrintToString(expected);
      }
    }
    icu.close(reference);
  }
  // Most generated patterns are in the supported grammar.
  EXPECT_GT(compared, 12000);
  EXPECT_LT(refused, 450);
}

// (?U) swaps the greediness of every repetition in its scope, and \b next
// to a repetition follows the swapped greediness.
TEST(RegexDifferentialTest, SwappedGreedinessEqualsTheWrittenOut) {
  const std::pair<const char*, const char*> same[] = {
      {R"((?U)[^a]+\b)", R"([^a]+?\b)"},
      {R"((?U)[^a]+?\b)", R"([^a]+\b)"},
      {R"((?U)\b\w+)", R"(\b\w+?)"},
      {R"(\b(?U:x*)y(?:x*))", R"(\bx*?yx*)"},
      {R"((?U)a(?-U:b*)c*)", R"(ab*c*?)"},
      {R"((?iU)\b[a.]{1,3}\b)", R"((?i)\b[a.]{1,3}?\b)"},
  };
  const std::string texts[] = {"xд.д#", "xx yxx", "ab bbcc", "a.a. A.", "д д.x a#b"};
  for (const auto& [flagged, written] : same) {
    const Regex a(flagged), b(written);
    ASSERT_TRUE(a.ok()) << flagged << ": " << a.error();
    ASSERT_TRUE(b.ok()) << written << ": " << b.error();
    for (const std::string& text : texts) {
      EXPECT_EQ(ours(a, text), ours(b, text)) << flagged << " vs " << written << " on " << text;
    }
  }
  // Lazily, each run stops at the first boundary; greedily, one run takes
  // everything up to the last.
  EXPECT_EQ(ours(Regex(R"((?U)[^a]+\b)"), "xд.д#"), (Spans{{0, 3}, {3, 4}, {4, 6}}));
  EXPECT_EQ(ours(Regex(R"([^a]+\b)"), "xд.д#"), (Spans{{0, 6}}));
}

// A letter and the same letter in either case, side by side in one
// alternation: the packaged RE2 merges them into one class and can lose the
// other case unless the translation keeps the pair from becoming a literal.
TEST(RegexDifferentialTest, CaseFoldedLetterBesideItsPlainTwin) {
  const std::pair<const char*, Spans> cases[] = {
      {"x|(?i:x)", {{1, 2}, {3, 4}, {6, 7}}},
      {"x|[xX]", {{1, 2}, {3, 4}, {6, 7}}},
      {"[xy]|(?i:x)", {{1, 2}, {3, 4}, {6, 7}}},
      {"ax|a(?i:x)", {{0, 2}}},
      {"(?i:x)|x", {{1, 2}, {3, 4}, {6, 7}}},
      {R"((?i)\b(?:x|[xX]|y)\b)", {{6, 7}}},
  };
  for (const auto& [pattern, expected] : cases) {
    const Regex re(pattern);
    ASSERT_TRUE(re.ok()) << pattern << ": " << re.error();
    EXPECT_EQ(ours(re, "aX Xa X"), expected) << pattern;
  }
}

Spans windowed(const Regex& re, const std::string& text,
               const std::vector<Regex::Window>& windows) {
  Spans out;
  re.for_each_match_in(text, windows,
                       [&](const Regex::Match& m) { out.emplace_back(m.start, m.end); });
  return out;
}

Spans exact(const Regex& re, const std::string& text, const std::vector<Regex::Window>& windows) {
  Spans out;
  RegexExactPath::for_each_match_in(
      re, text, windows, [&](const Regex::Match& m) { out.emplace_back(m.start, m.end); });
  return out;
}

// The tightest windows a search for `found`, the matches of a text, may be
// given: each match with the characters on either side, merged where they
// meet, no match starting after its window's last.
std::vector<Regex::Window> windows_around(const std::string& text, const Spans& found) {
  std::vector<Regex::Window> windows;
  for (const auto& [start, end] : found) {
    const size_t begin = start == 0 ? 0 : previous_char(text, start);
    const size_t stop = end == text.size() ? end : static_cast<size_t>(next_char(text, end));
    if (!windows.empty() && begin <= windows.back().end) {
      windows.back().end = std::max(windows.back().end, stop);
      windows.back().starts_before = start + 1;
    } else {
      windows.push_back({begin, stop, start + 1});
    }
  }
  return windows;
}

// Compares what `re` reports on `text` with what its exact programs alone
// report: over the whole text, in the windows around their matches, and as
// the first match. Counts a difference in *failures.
void expect_as_exact(const Regex& re, const std::string& text, int* failures) {
  const std::vector<Regex::Window> whole{{0, text.size(), text.size() + 1}};
  const Spans want = exact(re, text, whole);
  const std::vector<Regex::Window> windows = windows_around(text, want);
  const Spans got = ours(re, text);
  const Spans got_in = windowed(re, text, windows);
  const Spans want_in = exact(re, text, windows);
  const std::optional<Regex::Match> first = re.find(text);
  const bool first_agrees =
      first ? !want.empty() && want[0] == std::make_pair(first->start, first->end) : want.empty();
  if (got != want || got_in != want || want_in != want || !first_agrees) {
    ++*failures;
    ADD_FAILURE() << "pattern " << re.pattern() << "\n  text \"" << text << "\"\n  exact    "
                  << testing::PrintToString(want) << "\n  whole    " << testing::PrintToString(got)
                  << "\n  windowed " << testing::PrintToString(got_in);
  }
}

// Every built-in pattern, the phone candidates' and a word list's.
std::vector<std::string_view> built_in_patterns() {
  std::vector<std::string_view> patterns = {
      R"(\+?\(?\d[\d\-\.\s()]{6,}\d)",
      R"((?i)\b(?:jane|o\'neil|k\.o|straße|é\-x)\b)",
  };
  for (const auto* table : {&general_recognizer_rows(), &country_recognizer_rows()}) {
    for (const RecognizerRow& row : *table) {
      for (const PatternRow& p : row.patterns) patterns.push_back(p.regex);
    }
  }
  return patterns;
}

// Text for the built-in patterns: pieces shaped like what they look for,
// run together with separators, and often a character beyond ASCII beside
// or inside one: a word character (among them the Kelvin sign and long s,
// which fold to k and s), a digit of another script, a space or a symbol.
std::string shaped_text(std::mt19937& rng) {
  static constexpr std::string_view kShapes[] = {
      "4111 1111 1111 1111", "4012888888881881", "212-555-0100", "+44 20 7946 0958",
      "(555) 123-4567", "jane.doe@example.com", "https://example.org/a?b=1", "www.example.com",
      "192.168.10.1", "2001:db8::1", "GB82WEST12345698765432", "DE89 3704 0044 0532 0130 00",
      "078-05-1120", "12/31/2024", "2024-01-15", "AB123456C", "1BoatSLRHtKNngkdXEeobR76b53LETtpyT",
      "K1A 0B1", "SW1A 1AA", "A1234567", "123456789", "Jane", "straße", "k.o", "S", "ks",
  };
  static constexpr std::string_view kSeparators[] = {" ", ", ", ". ", "\n", "-", "/", ""};
  static constexpr std::string_view kBeyondAscii[] = {
      "é", "\u212A", "\u017F", "東", "\u0301", "\u200D", "\u0663", "\u096B", "\uFF13",
      "\U0001D7D8", "\u0E53", "\u00A0", "\u2003", "\u3000", "\u0085", "€", "—", "\U0001F600",
  };
  auto pick = [&](const auto& table) {
    return table[std::uniform_int_distribution<size_t>(0, std::size(table) - 1)(rng)];
  };
  auto chance = [&](double p) { return std::bernoulli_distribution(p)(rng); };
  std::string text;
  const int pieces = std::uniform_int_distribution<int>(1, 8)(rng);
  for (int i = 0; i < pieces; ++i) {
    if (chance(0.25)) text += pick(kBeyondAscii);
    std::string shape(pick(kShapes));
    // The shapes are ASCII: any offset is a character boundary.
    if (chance(0.25)) {
      shape.insert(std::uniform_int_distribution<size_t>(0, shape.size())(rng), pick(kBeyondAscii));
    }
    text += shape;
    if (chance(0.25)) text += pick(kBeyondAscii);
    text += pick(kSeparators);
  }
  return text;
}

TEST(RegexDifferentialTest, ExactProgramsOfBuiltInPatternsCompile) {
  for (std::string_view pattern : built_in_patterns()) {
    const Regex re(pattern);
    ASSERT_TRUE(re.ok()) << pattern << ": " << re.error();
    EXPECT_NO_THROW(exact(re, "é1", {{0, 3, 4}})) << pattern;
  }
}

TEST(RegexDifferentialTest, BuiltInPatternsMatchAsTheirExactPrograms) {
  std::vector<Regex> patterns;
  for (std::string_view pattern : built_in_patterns()) patterns.emplace_back(pattern);
  std::mt19937 rng(20261213);
  int failures = 0;
  size_t matches = 0;
  for (int t = 0; t < 400 && failures < 10; ++t) {
    const std::string text = shaped_text(rng);
    for (const Regex& re : patterns) {
      expect_as_exact(re, text, &failures);
      matches += re.find_all(text).size();
    }
  }
  // The texts hold matches to compare.
  EXPECT_GT(matches, 2000u);
}

// Longer texts of the random pieces, some stretches ASCII only, so that
// matches come both wholly in ASCII and beside other characters.
std::string long_random_text(std::mt19937& rng) {
  static constexpr std::string_view kAscii[] = {"a", "b", "x", "k", "s", "K", "S", "1", "7",
                                                 " ", ".", "#", "-", "_", "\n"};
  std::string text;
  const int stretches = std::uniform_int_distribution<int>(1, 6)(rng);
  for (int i = 0; i < stretches; ++i) {
    if (std::bernoulli_distribution(0.5)(rng)) {
      text += random_text(rng);
      continue;
    }
    const int length = std::uniform_int_distribution<int>(0, 16)(rng);
    for (int j = 0; j < length; ++j) {
      text += kAscii[std::uniform_int_distribution<size_t>(0, std::size(kAscii) - 1)(rng)];
    }
  }
  return text;
}

TEST(RegexDifferentialTest, RandomPatternsMatchAsTheirExactPrograms) {
  std::mt19937 rng(20261214);
  PatternGenerator generate(rng);
  int failures = 0, compared = 0;
  for (int round = 0; round < 1200 && failures < 10; ++round) {
    const Regex re(generate.pattern().ours);
    if (!re.ok()) continue;
    for (int t = 0; t < 12; ++t, ++compared) expect_as_exact(re, long_random_text(rng), &failures);
  }
  EXPECT_GT(compared, 9000);
}

}  // namespace
}  // namespace maradune::analyzer
