/*
 * Translates a pattern into RE2 text, and separately checks whether every match must contain some
 * character from a given set. translate_pattern runs the three stages in order: parse, rewrite and
 * print. The parsed tree is handed to the rewrite by ownership, and the rewritten trees are
 * printed into the output strings. requires_char walks the parsed tree and gives a conservative
 * answer: false whenever it cannot prove the character is required.
 */
#include "regex_syntax.h"

#include <unicode/uniset.h>

#include <algorithm>
#include <utility>

#include "regex_parser.h"
#include "regex_printer.h"
#include "regex_rewrite.h"
#include "regex_tree.h"

namespace maradune::analyzer {
namespace {

// Whether every match of `node` holds a character of `chars`.
bool requires_char(const Node& node, const icu::UnicodeSet& chars) {
  // A concatenation or group needs only one child that requires the character, since each child's
  // match is part of the whole. For example, in "a?b" with chars {b}, a? fails (min 0) but b
  // succeeds, so the result is true.
  auto requires_it = [&](const Node& child) { return requires_char(child, chars); };
  switch (node.kind) {
    case Kind::kLiteral:
    case Kind::kClass:
    case Kind::kDot:
      return chars.containsAll(matched_chars(node));
    case Kind::kGroup:
    case Kind::kConcat:
      return any_child(node, requires_it);
    case Kind::kAlternate:
      return !node.children.empty() &&
             std::all_of(node.children.begin(), node.children.end(),
                         [&](const NodePtr& child) { return requires_it(*child); });
    case Kind::kRepeat:
      return node.min >= 1 && requires_it(*node.children[0]);
    // Empty items, assertions, flags, guards and boundaries consume no character.
    default:
      return false;
  }
}

}  // namespace

bool pattern_requires(std::string_view pattern, const icu::UnicodeSet& chars) {
  std::string error;
  NodePtr root = parse_pattern(pattern, &error);
  // The parse error is discarded, so a malformed pattern answers false.
  return root != nullptr && requires_char(*root, chars);
}

bool translate_pattern(std::string_view pattern, TranslatedPattern* out, std::string* error,
                       ClassWidth width) {
  *out = TranslatedPattern();
  NodePtr root = parse_pattern(pattern, error);
  if (!root) return false;
  RewrittenPattern rewritten;
  if (!rewrite_for_re2(std::move(root), &rewritten, error)) return false;
  print_re2(*rewritten.main, &out->main, width);
  // at_start stays empty unless the rewrite built one for a mixed leading boundary.
  if (rewritten.at_start) print_re2(*rewritten.at_start, &out->at_start, width);
  out->leading = rewritten.leading;
  out->trailing = rewritten.trailing;
  return true;
}

}  // namespace maradune::analyzer
