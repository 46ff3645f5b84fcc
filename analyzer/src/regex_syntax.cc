#include "regex_syntax.h"

#include <unicode/uniset.h>
#include <unicode/utf8.h>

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
    default:
      return false;
  }
}

constexpr size_t kUnboundedBytes = static_cast<size_t>(-1);

// The UTF-8 length of the longest member of `set` (0 when empty).
size_t widest_member_bytes(const icu::UnicodeSet& set) {
  if (set.getRangeCount() == 0) return 0;
  return static_cast<size_t>(U8_LENGTH(set.getRangeEnd(set.getRangeCount() - 1)));
}

// The most bytes a match of `node` can span, or kUnboundedBytes.
size_t max_bytes(const Node& node) {
  switch (node.kind) {
    case Kind::kLiteral:
    case Kind::kClass:
    case Kind::kDot:
      return widest_member_bytes(matched_chars(node));
    case Kind::kGroup:
    case Kind::kConcat: {
      size_t total = 0;
      for (const auto& child : node.children) {
        const size_t bytes = max_bytes(*child);
        if (bytes == kUnboundedBytes) return kUnboundedBytes;
        total += bytes;
      }
      return total;
    }
    case Kind::kAlternate: {
      size_t widest = 0;
      for (const auto& child : node.children) widest = std::max(widest, max_bytes(*child));
      return widest;
    }
    case Kind::kRepeat: {
      if (node.max == kUnbounded) return kUnboundedBytes;
      const size_t once = max_bytes(*node.children[0]);
      return once == kUnboundedBytes ? kUnboundedBytes : once * static_cast<size_t>(node.max);
    }
    case Kind::kGuard:
      return U8_MAX_LENGTH;
    default:
      return 0;
  }
}

// What a part of a pattern can match, as far as where the characters of a
// set lie in it: the most bytes of a match without such a character
// (`free`), and for a match with one, the most bytes before the first
// (`lead`) and after the last (`trail`). kNoSuchMatch stands for "no such
// match", kUnboundedBytes for "no bound".
struct Margins {
  static constexpr size_t kNoSuchMatch = kUnboundedBytes - 1;
  size_t free = 0;
  size_t lead = kNoSuchMatch;
  size_t trail = kNoSuchMatch;
};

// The sum of two bounds: no such match if either has none, unbounded if
// either is.
size_t add_bounds(size_t a, size_t b) {
  if (a == Margins::kNoSuchMatch || b == Margins::kNoSuchMatch) return Margins::kNoSuchMatch;
  if (a == kUnboundedBytes || b == kUnboundedBytes) return kUnboundedBytes;
  const size_t sum = a + b;
  return sum >= Margins::kNoSuchMatch ? kUnboundedBytes : sum;
}

// The larger of two bounds, "no such match" counting for nothing.
size_t max_bound(size_t a, size_t b) {
  if (a == Margins::kNoSuchMatch) return b;
  if (b == Margins::kNoSuchMatch) return a;
  return std::max(a, b);
}

// A match of `first` then `second`.
Margins concat_margins(const Margins& first, const Margins& second) {
  return {add_bounds(first.free, second.free),
          max_bound(first.lead, add_bounds(first.free, second.lead)),
          max_bound(second.trail, add_bounds(first.trail, second.free))};
}

Margins either_margins(const Margins& a, const Margins& b) {
  return {max_bound(a.free, b.free), max_bound(a.lead, b.lead), max_bound(a.trail, b.trail)};
}

Margins char_margins(const Node& node, const icu::UnicodeSet& chars) {
  auto of_child = [&](const Node& child) { return char_margins(child, chars); };
  switch (node.kind) {
    case Kind::kLiteral:
    case Kind::kClass:
    case Kind::kDot: {
      const icu::UnicodeSet matched = matched_chars(node);
      icu::UnicodeSet others = thawed(matched);
      others.removeAll(chars);
      const bool hits = matched.containsSome(chars);
      return {others.isEmpty() ? Margins::kNoSuchMatch : widest_member_bytes(others),
              hits ? 0 : Margins::kNoSuchMatch, hits ? 0 : Margins::kNoSuchMatch};
    }
    case Kind::kGroup:
    case Kind::kConcat: {
      Margins all;
      for (const auto& child : node.children) all = concat_margins(all, of_child(*child));
      return all;
    }
    case Kind::kAlternate: {
      if (node.children.empty()) return {};
      Margins any = of_child(*node.children[0]);
      for (const auto& child : node.children) any = either_margins(any, of_child(*child));
      return any;
    }
    case Kind::kRepeat: {
      const Margins once = of_child(*node.children[0]);
      Margins all;
      for (int i = 0; i < node.min; ++i) all = concat_margins(all, once);
      if (node.max == kUnbounded) {
        // Further copies add nothing when a copy without the characters
        // is empty or impossible; any longer one makes the bound go.
        if (once.free != 0 && once.free != Margins::kNoSuchMatch) {
          return {kUnboundedBytes, once.lead == Margins::kNoSuchMatch ? all.lead : kUnboundedBytes,
                  once.trail == Margins::kNoSuchMatch ? all.trail : kUnboundedBytes};
        }
        return either_margins(all, concat_margins(all, once));
      }
      const Margins optional = either_margins(Margins{}, once);
      for (int i = node.min; i < node.max; ++i) all = concat_margins(all, optional);
      return all;
    }
    case Kind::kGuard:
      // Not in a parsed pattern; a guard may consume any one character.
      return {U8_MAX_LENGTH, 0, 0};
    default:
      return {};
  }
}

}  // namespace

bool pattern_requires(std::string_view pattern, const icu::UnicodeSet& chars) {
  std::string error;
  NodePtr root = parse_pattern(pattern, &error);
  return root != nullptr && requires_char(*root, chars);
}

size_t pattern_max_bytes(std::string_view pattern) {
  std::string error;
  NodePtr root = parse_pattern(pattern, &error);
  return root == nullptr ? kUnboundedBytes : max_bytes(*root);
}

CharMargins pattern_char_margins(std::string_view pattern, const icu::UnicodeSet& chars) {
  std::string error;
  NodePtr root = parse_pattern(pattern, &error);
  if (root == nullptr) return {kUnboundedBytes, kUnboundedBytes};
  const Margins margins = char_margins(*root, chars);
  auto side = [](size_t bound) { return bound == Margins::kNoSuchMatch ? kUnboundedBytes : bound; };
  return {side(margins.lead), side(margins.trail)};
}

bool translate_pattern(std::string_view pattern, TranslatedPattern* out, std::string* error,
                       ClassWidth width) {
  *out = TranslatedPattern();
  NodePtr root = parse_pattern(pattern, error);
  if (!root) return false;
  RewrittenPattern rewritten;
  if (!rewrite_for_re2(std::move(root), &rewritten, error)) return false;
  print_re2(*rewritten.main, &out->main, width);
  if (rewritten.at_start) print_re2(*rewritten.at_start, &out->at_start, width);
  out->leading = rewritten.leading;
  out->trailing = rewritten.trailing;
  return true;
}

}  // namespace maradune::analyzer
