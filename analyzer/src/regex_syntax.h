#ifndef MARADUNE_ANALYZER_REGEX_SYNTAX_H_
#define MARADUNE_ANALYZER_REGEX_SYNTAX_H_

#include <unicode/uniset.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace maradune::analyzer {

// What the matcher and the prefilter need from a pattern's syntax. The
// translation runs in three stages, each in its own file: the parser
// (regex_parser.h) reads the pattern into a tree (regex_tree.h), the
// rewrite (regex_rewrite.h) turns word boundaries into guards and refuses
// what RE2 cannot run exactly, the printer (regex_printer.h) writes the
// result in RE2's syntax.

// Which characters an edge of a pattern can match next to a word boundary,
// and so which guard stands in for the boundary on that side.
enum class EdgeKind {
  kNone,     // no boundary on this side
  kWord,     // the edge item matches word characters only
  kNonWord,  // the edge item matches non-word characters only
  kMixed,    // both: the item was split by the side of its character
};

// A pattern rewritten for RE2. RE2's \d \s \w \b are ASCII-only and it has
// no look-around, so classes become explicit Unicode sets and each word
// boundary becomes a guard that consumes the neighbouring character (or
// matches the text's edge). The matcher then trims the guards off to report
// the true span.
struct TranslatedPattern {
  std::string main;
  // For a kMixed leading boundary only: the pattern anchored at the text's
  // start, without the guard, tried before `main` for a match at offset 0.
  std::string at_start;
  EdgeKind leading = EdgeKind::kNone;
  EdgeKind trailing = EdgeKind::kNone;
};

// How a translation writes the classes of a pattern.
enum class ClassWidth {
  // Every class as the Unicode set it stands for.
  kExact,
  // A class with many non-ASCII members (such as \d, \w, their complements
  // and the guards' word tests) as the ASCII characters it matches, case
  // folding applied, plus every non-ASCII character. The program keeps the
  // exact one's items, order and preferences; each item matches the same
  // ASCII characters and at least the same others. So a match of it whose
  // bytes, guards included, are all ASCII is the exact program's match from
  // the same position, and where it finds none the exact one finds none.
  // Such classes print a few dozen bytes instead of kilobytes.
  kWide,
};

// Translates `pattern` (the syntax of the built-in patterns: Perl-style
// classes, inline flags, leftmost-first alternation). Returns false with a
// message in *error when the pattern is malformed or uses a construct the
// translation cannot run exactly, such as a word boundary inside the
// pattern; the message does not depend on `width`.
bool translate_pattern(std::string_view pattern, TranslatedPattern* out, std::string* error,
                       ClassWidth width = ClassWidth::kExact);

// Whether every match of `pattern` (the syntax translate_pattern takes)
// holds at least one character of `chars`, so that a text without such a
// character has no match. False when the pattern does not parse.
bool pattern_requires(std::string_view pattern, const icu::UnicodeSet& chars);

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_REGEX_SYNTAX_H_
