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

}  // namespace

std::string widen_word_classes(std::string_view program) {
  // Outside ASCII every character passes either test.
  const std::string& word = word_class_members();
  const std::string non_word_class = "[^" + word + "]";
  const std::string word_class = "[" + word + "]";
  std::string out;
  size_t i = 0;
  bool escaped = false;  // the character at i follows an unpaired backslash
  while (i < program.size()) {
    if (escaped) {
      out.push_back(program[i++]);
      escaped = false;
    } else if (program[i] == '\\') {
      out.push_back(program[i++]);
      escaped = true;
    } else if (program.compare(i, non_word_class.size(), non_word_class) == 0) {
      out += "[^0-9A-Z_a-z]";
      i += non_word_class.size();
    } else if (program.compare(i, word_class.size(), word_class) == 0) {
      out += "[0-9A-Z_a-z\\x{80}-\\x{10FFFF}]";
      i += word_class.size();
    } else {
      out.push_back(program[i++]);
    }
  }
  return out;
}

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

bool translate_pattern(std::string_view pattern, TranslatedPattern* out, std::string* error) {
  *out = TranslatedPattern();
  NodePtr root = parse_pattern(pattern, error);
  if (!root) return false;
  RewrittenPattern rewritten;
  if (!rewrite_for_re2(std::move(root), &rewritten, error)) return false;
  print_re2(*rewritten.main, &out->main);
  if (rewritten.at_start) print_re2(*rewritten.at_start, &out->at_start);
  out->leading = rewritten.leading;
  out->trailing = rewritten.trailing;
  return true;
}

}  // namespace maradune::analyzer
