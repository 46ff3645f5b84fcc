// Regex against ICU's backtracking matcher, an implementation of the same
// leftmost-first semantics that shares no code with the translation layer.
// Random patterns of the supported grammar run over random multi-script
// texts; ICU gets each pattern with \d \s \w spelled out as the same
// Unicode sets, \b written with lookarounds, "." as [^\n] and the (?U) flag
// resolved into each repetition, and its matches are iterated the way
// Regex::find_all iterates (no empty match where the previous one ended).

#include <unicode/uregex.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "regex.h"

namespace maradune::analyzer {
namespace {

using Spans = std::vector<std::pair<size_t, size_t>>;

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

 private:
  static int64_t next_char(const std::string& text, int64_t i) {
    ++i;
    while (i < static_cast<int64_t>(text.size()) && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) {
      ++i;
    }
    return i;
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
      "\n", "\xC2\xA0", "\xE3\x80\x80", ".", "#", "-", "_", "\xCC\x81", "\xE2\x80\x8D",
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

}  // namespace
}  // namespace maradune::analyzer
