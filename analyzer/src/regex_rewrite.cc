#include "regex_rewrite.h"

#include <unicode/uniset.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "unicode_sets.h"

namespace maradune::analyzer {
namespace {

enum class Side { kWord, kNonWord };

// The repetition `repeat` (C{n,m}) with `by` fewer iterations:
// C{max(n-by,0),m-by}, or null when no iteration is left.
NodePtr fewer(const Node& repeat, int by) {
  if (repeat.max != kUnbounded && repeat.max <= by) return nullptr;
  NodePtr rest = clone(repeat);
  rest->min = std::max(repeat.min - by, 0);
  if (rest->max != kUnbounded) rest->max -= by;
  return rest;
}

// Which side of the word/non-word line the members of `set` lie on.
EdgeKind kind_of_set(const icu::UnicodeSet& set) {
  icu::UnicodeSet word = set;
  word.retainAll(word_chars());
  bool has_word = !word.isEmpty();
  icu::UnicodeSet other = set;
  other.removeAll(word_chars());
  bool has_other = !other.isEmpty();
  if (has_word && has_other) return EdgeKind::kMixed;
  return has_word ? EdgeKind::kWord : EdgeKind::kNonWord;
}

// The kind of an edge whose characters are those of `a` and of `b`.
EdgeKind merge(EdgeKind a, EdgeKind b) {
  if (a == EdgeKind::kNone) return b;
  if (b == EdgeKind::kNone) return a;
  return a == b ? a : EdgeKind::kMixed;
}

// Whether `node` is an item that only sets flags.
bool zero_width(const Node& node) { return node.kind == Kind::kFlags; }

// The index of the first (or last) child of a concatenation that consumes
// text; flag items are skipped.
int edge_child(const Node& concat, bool leading) {
  int n = static_cast<int>(concat.children.size());
  for (int k = 0; k < n; ++k) {
    int i = leading ? k : n - 1 - k;
    if (!zero_width(*concat.children[i])) return i;
  }
  return -1;
}

// Whether `node` can match the empty string.
bool nullable(const Node& node) {
  switch (node.kind) {
    case Kind::kLiteral:
    case Kind::kClass:
    case Kind::kDot:
      return false;
    case Kind::kGroup:
      return nullable(*node.children[0]);
    case Kind::kConcat:
      for (const auto& child : node.children) {
        if (!nullable(*child)) return false;
      }
      return true;
    case Kind::kAlternate:
      for (const auto& child : node.children) {
        if (nullable(*child)) return true;
      }
      return false;
    case Kind::kRepeat:
      return node.min == 0 || nullable(*node.children[0]);
    default:
      return true;
  }
}

// Which side the first (or last) character of the non-empty matches of
// `node` lies on: kNone when it matches no character. Returns false for an
// assertion on that edge, whose interplay with the boundary a guard cannot
// reproduce.
bool edge_kind(const Node& node, bool leading, EdgeKind* out) {
  switch (node.kind) {
    case Kind::kLiteral:
      *out = is_word_char(node.literal) ? EdgeKind::kWord : EdgeKind::kNonWord;
      return true;
    case Kind::kClass:
    case Kind::kDot: {
      icu::UnicodeSet set = matched_chars(node);
      *out = set.isEmpty() ? EdgeKind::kNone : kind_of_set(set);
      return true;
    }
    case Kind::kGroup:
      return edge_kind(*node.children[0], leading, out);
    case Kind::kConcat: {
      // Items that can be empty let the next item's characters reach the edge.
      EdgeKind merged = EdgeKind::kNone;
      const int n = static_cast<int>(node.children.size());
      for (int k = 0; k < n; ++k) {
        const Node& child = *node.children[leading ? k : n - 1 - k];
        EdgeKind kind;
        if (!edge_kind(child, leading, &kind)) return false;
        merged = merge(merged, kind);
        if (!nullable(child)) break;
      }
      *out = merged;
      return true;
    }
    case Kind::kAlternate: {
      EdgeKind merged = EdgeKind::kNone;
      for (const auto& child : node.children) {
        EdgeKind kind;
        if (!edge_kind(*child, leading, &kind)) return false;
        merged = merge(merged, kind);
      }
      *out = merged;
      return true;
    }
    case Kind::kRepeat:
      if (node.max == 0) {
        *out = EdgeKind::kNone;
        return true;
      }
      return edge_kind(*node.children[0], leading, out);
    case Kind::kEmpty:
    case Kind::kFlags:
      *out = EdgeKind::kNone;
      return true;
    default:
      return false;
  }
}

// Whether the edge of `node` is a path of items that each match at least
// one character, which is what splitting an item by side needs.
bool splittable_edge(const Node& node, bool leading) {
  switch (node.kind) {
    case Kind::kLiteral:
    case Kind::kClass:
    case Kind::kDot:
      return true;
    case Kind::kGroup:
      return splittable_edge(*node.children[0], leading);
    case Kind::kConcat: {
      int i = edge_child(node, leading);
      return i >= 0 && !nullable(*node.children[i]) && splittable_edge(*node.children[i], leading);
    }
    case Kind::kAlternate:
      for (const auto& child : node.children) {
        if (!splittable_edge(*child, leading)) return false;
      }
      return true;
    case Kind::kRepeat:
      return node.min >= 1 && splittable_edge(*node.children[0], leading) &&
             (leading || single_character(*node.children[0]));
    default:
      return false;
  }
}

// The part of a class or dot on one side of the word/non-word line, with
// the node's case folding still applied by RE2 when it prints.
NodePtr split_set(const Node& node, Side side) {
  const icu::UnicodeSet& word = word_chars();
  if (node.kind == Kind::kDot) {
    icu::UnicodeSet set = thawed(word);
    if (side == Side::kNonWord) {
      set.complement();
      if (!node.flags.dot_all) set.remove(U'\n');
    }
    return make_class(std::move(set), false, node.flags);
  }
  if (!node.negated) {
    icu::UnicodeSet set = node.set;
    if (side == Side::kWord) {
      set.retainAll(word);
    } else {
      set.removeAll(word);
    }
    if (set.isEmpty()) return nullptr;
    return make_class(std::move(set), false, node.flags);
  }
  // Not-S on the word side is not-(S or non-word): folding leaves the
  // non-word characters where they are, so the negation stays exact.
  icu::UnicodeSet excluded = node.set;
  icu::UnicodeSet other = thawed(word);
  if (side == Side::kWord) other.complement();
  excluded.addAll(other);
  NodePtr part = make_class(std::move(excluded), true, node.flags);
  if (matched_chars(*part).isEmpty()) return nullptr;
  return part;
}

// Rewrites the item at one edge of `node` (its first when `leading`, else
// its last) and keeps the rest: the walk goes through groups, to the child
// of a concatenation at that edge (flag items are skipped) and into every
// alternative, and hands the item it reaches there (a literal, class, dot,
// repetition or anything else) to `rewrite_item`, which returns its
// rewrite or null when nothing of it is left. An alternative left with
// nothing is dropped, the others keep their order of preference; null when
// nothing is left at all.
template <typename RewriteItem>
NodePtr rewrite_edge(const Node& node, bool leading, const RewriteItem& rewrite_item) {
  switch (node.kind) {
    case Kind::kGroup: {
      NodePtr inner = rewrite_edge(*node.children[0], leading, rewrite_item);
      if (!inner) return nullptr;
      NodePtr group = make_node(Kind::kGroup);
      group->text = node.text;
      group->children.push_back(std::move(inner));
      return group;
    }
    case Kind::kConcat: {
      // Flag items alone have no edge item: the concatenation is the item.
      const int i = edge_child(node, leading);
      if (i < 0) return rewrite_item(node);
      NodePtr child = rewrite_edge(*node.children[static_cast<size_t>(i)], leading, rewrite_item);
      if (!child) return nullptr;
      NodePtr concat = clone(node);
      concat->children[static_cast<size_t>(i)] = std::move(child);
      return concat;
    }
    case Kind::kAlternate: {
      std::vector<NodePtr> kept;
      for (const auto& child : node.children) {
        if (NodePtr r = rewrite_edge(*child, leading, rewrite_item)) kept.push_back(std::move(r));
      }
      if (kept.empty()) return nullptr;
      return make_alternate(std::move(kept));
    }
    default:
      return rewrite_item(node);
  }
}

// `node` restricted to the matches whose first character lies on `side`,
// keeping the order in which alternatives are preferred. Null when no match
// is left. Only the paths removed could never have matched at a position
// whose first character is on `side`, so preferences among the rest stay.
NodePtr restrict_first(const Node& node, Side side) {
  return rewrite_edge(node, /*leading=*/true, [side](const Node& item) -> NodePtr {
    switch (item.kind) {
      case Kind::kLiteral:
        return is_word_char(item.literal) == (side == Side::kWord) ? clone(item) : nullptr;
      case Kind::kClass:
      case Kind::kDot:
        return split_set(item, side);
      case Kind::kRepeat: {
        // C{n,m} is C followed by C{n-1,m-1}; only the first C is restricted.
        NodePtr first = restrict_first(*item.children[0], side);
        if (!first) return nullptr;
        if (item.max == 1) return first;
        return concat_of(std::move(first), fewer(item, 1));
      }
      default:
        return nullptr;
    }
  });
}

// The guards that stand in for a boundary, each consuming the character on
// its far side or matching the text's edge; W stands for the word-character
// class. kAfterWordMarked serves paths that end on either side: its empty
// group tells the matcher that the text's end, not a character, was met.
constexpr const char* kAfterWord = "(?:[^W]|$)";
constexpr const char* kAfterWordMarked = "(?:[^W]|$())";
constexpr const char* kAfterNonWord = "[W]";
constexpr const char* kBeforeWord = "(?:^|[^W])";
constexpr const char* kBeforeNonWord = "[W]";
// Before a word character where a match at the text's start is tried
// separately, by the pattern's `at_start` form.
constexpr const char* kBeforeWordInside = "[^W]";

// `item` followed by the trailing guard that fits its last character: a
// literal, class or dot (split by side), or a repetition of one. Null for
// any other item, or a class that matches nothing.
NodePtr guard_item(const Node& item) {
  switch (item.kind) {
    case Kind::kLiteral:
      return concat_of(clone(item), make_guard(is_word_char(item.literal) ? kAfterWordMarked
                                                                           : kAfterNonWord));
    case Kind::kClass:
    case Kind::kDot: {
      std::vector<NodePtr> branches;
      if (NodePtr word = split_set(item, Side::kWord)) {
        branches.push_back(concat_of(std::move(word), make_guard(kAfterWordMarked)));
      }
      if (NodePtr other = split_set(item, Side::kNonWord)) {
        branches.push_back(concat_of(std::move(other), make_guard(kAfterNonWord)));
      }
      if (branches.empty()) return nullptr;
      return make_alternate(std::move(branches));
    }
    case Kind::kRepeat: {
      // C{n,m} as C{n-1,m-1} then C: for a single character C the text
      // fixes each iteration, so the preference order is unchanged.
      if (!single_character(*item.children[0])) return nullptr;
      NodePtr last = guard_item(*item.children[0]);
      if (!last) return nullptr;
      if (item.max == 1) return last;
      if (item.min >= 2) return concat_of(fewer(item, 1), std::move(last));
      // With n = 1 the first C must stay an item of its own, which a
      // leading boundary may split: C{1,m} is C C{0,m-2} C or C alone,
      // the longer first when greedy.
      std::vector<NodePtr> parts;
      parts.push_back(clone(*item.children[0]));
      if (NodePtr middle = fewer(item, 2)) parts.push_back(std::move(middle));
      parts.push_back(clone(*last));
      std::vector<NodePtr> branches;
      branches.push_back(make_concat(std::move(parts)));
      branches.insert(item.greedy ? branches.end() : branches.begin(), std::move(last));
      return make_alternate(std::move(branches));
    }
    default:
      return nullptr;
  }
}

// Appends the matching trailing guard after every item that can end a
// match, so each path checks the boundary for its own last character while
// the preference order of paths stays that of `node`. Null when some such
// item takes no guard (see guard_item).
NodePtr guard_last(const Node& node) {
  bool failed = false;
  NodePtr guarded = rewrite_edge(node, /*leading=*/false, [&failed](const Node& item) {
    NodePtr out = guard_item(item);
    if (!out) failed = true;
    return out;
  });
  return failed ? nullptr : std::move(guarded);
}

// Whether `node` holds a word boundary anywhere.
bool contains_boundary(const Node& node) {
  return node.kind == Kind::kWordBoundary || any_child(node, contains_boundary);
}

// Whether `node` can match at least one character.
bool consumes(const Node& node) {
  switch (node.kind) {
    case Kind::kLiteral:
    case Kind::kClass:
    case Kind::kDot:
      return true;
    case Kind::kRepeat:
      return node.max != 0 && consumes(*node.children[0]);
    default:
      return any_child(node, consumes);
  }
}

// Whether `node` prefers an empty match to some non-empty one: a match
// that consumes characters comes after one that consumes none in its
// order of preference (over-approximated where that is simpler).
bool prefers_empty(const Node& node) {
  switch (node.kind) {
    case Kind::kGroup:
      return prefers_empty(*node.children[0]);
    case Kind::kConcat:
      return nullable(node) && any_child(node, prefers_empty);
    case Kind::kAlternate: {
      bool empty_seen = false;
      for (const auto& child : node.children) {
        if (empty_seen && consumes(*child)) return true;
        if (nullable(*child)) {
          if (prefers_empty(*child)) return true;
          empty_seen = true;
        }
      }
      return false;
    }
    case Kind::kRepeat: {
      const Node& child = *node.children[0];
      if (node.max == 0 || !consumes(child)) return false;
      if (nullable(child) && prefers_empty(child)) return true;
      return !node.greedy && (node.min == 0 || nullable(child));
    }
    default:
      return false;
  }
}

// Whether `node` holds an unbounded repetition of an item that prefers to
// match nothing. Where such an iteration matches nothing, the matching
// rules here drop that path at once, while RE2 carries on after the loop
// and so may prefer a different match.
bool has_empty_preferring_loop(const Node& node) {
  if (node.kind == Kind::kRepeat && node.max == kUnbounded && node.greedy && node.min != 1) {
    const Node& child = *node.children[0];
    if (nullable(child) && prefers_empty(child)) return true;
  }
  return any_child(node, has_empty_preferring_loop);
}

}  // namespace

bool rewrite_for_re2(NodePtr root, RewrittenPattern* out, std::string* error) {
  *out = RewrittenPattern();

  // Split the top level into leading flags, an optional leading boundary,
  // the body and an optional trailing boundary.
  std::vector<NodePtr> items;
  if (root->kind == Kind::kConcat) {
    items = std::move(root->children);
  } else {
    items.push_back(std::move(root));
  }
  std::vector<NodePtr> prefix;
  size_t begin = 0;
  while (begin < items.size() && zero_width(*items[begin])) prefix.push_back(std::move(items[begin++]));
  bool leading = begin < items.size() && items[begin]->kind == Kind::kWordBoundary;
  if (leading) ++begin;
  size_t end = items.size();
  bool trailing = end > begin && items[end - 1]->kind == Kind::kWordBoundary;
  if (trailing) --end;
  std::vector<NodePtr> body_items;
  for (size_t i = begin; i < end; ++i) body_items.push_back(std::move(items[i]));
  NodePtr body = body_items.empty() ? make_node(Kind::kEmpty) : make_concat(std::move(body_items));
  if (contains_boundary(*body)) {
    *error = "\\b is supported only at the very start and the very end of a pattern";
    return false;
  }
  if (has_empty_preferring_loop(*body)) {
    *error = "an unbounded repetition of an item that prefers to match nothing is not supported";
    return false;
  }

  EdgeKind first = EdgeKind::kNone;
  EdgeKind last = EdgeKind::kNone;
  if ((leading || trailing) && nullable(*body)) {
    *error = "a pattern with a word boundary must not match the empty string";
    return false;
  }
  if ((leading && (!edge_kind(*body, true, &first) || first == EdgeKind::kNone)) ||
      (trailing && (!edge_kind(*body, false, &last) || last == EdgeKind::kNone))) {
    *error = "a word boundary must stand next to an item that matches a character";
    return false;
  }
  if ((first == EdgeKind::kMixed && leading && !splittable_edge(*body, true)) ||
      (last == EdgeKind::kMixed && trailing && !splittable_edge(*body, false))) {
    *error = "a word boundary next to an optional item that matches both word and non-word "
             "characters is not supported";
    return false;
  }
  out->leading = leading ? first : EdgeKind::kNone;
  out->trailing = trailing ? last : EdgeKind::kNone;

  // Trailing boundary: a fixed guard when the last character's side is
  // known, else a guard after each possible last item.
  switch (out->trailing) {
    case EdgeKind::kWord:
    case EdgeKind::kNonWord:
      body = concat_of(std::move(body),
                       make_guard(out->trailing == EdgeKind::kWord ? kAfterWord : kAfterNonWord));
      break;
    case EdgeKind::kMixed:
      body = guard_last(*body);
      if (!body) {
        *error = "a word boundary after an item of both word and non-word characters is supported "
                 "only after characters, classes and their repetitions";
        return false;
      }
      break;
    case EdgeKind::kNone:
      break;
  }

  // Leading boundary: likewise, where a mixed first item splits the body
  // into the matches that start with a word character and the others.
  std::vector<NodePtr> main;
  for (const NodePtr& flags : prefix) main.push_back(clone(*flags));
  switch (out->leading) {
    case EdgeKind::kNone:
      main.push_back(std::move(body));
      break;
    case EdgeKind::kWord:
    case EdgeKind::kNonWord:
      main.push_back(make_guard(out->leading == EdgeKind::kWord ? kBeforeWord : kBeforeNonWord));
      main.push_back(std::move(body));
      break;
    case EdgeKind::kMixed: {
      NodePtr word_first = restrict_first(*body, Side::kWord);
      NodePtr other_first = restrict_first(*body, Side::kNonWord);
      std::vector<NodePtr> branches;
      if (word_first) {
        branches.push_back(concat_of(make_guard(kBeforeWordInside), clone(*word_first)));
        NodePtr anchor = make_node(Kind::kAssert);
        anchor->text = "^";
        prefix.push_back(std::move(anchor));
        prefix.push_back(std::move(word_first));
        out->at_start = make_concat(std::move(prefix));
      }
      if (other_first) {
        branches.push_back(concat_of(make_guard(kBeforeNonWord), std::move(other_first)));
      }
      main.push_back(make_alternate(std::move(branches)));
      break;
    }
  }
  out->main = make_concat(std::move(main));
  return true;
}

}  // namespace maradune::analyzer
