/*
 * Builds and inspects pattern tree nodes. Each node owns its children through unique_ptr, so a
 * subtree that appears in two places must be copied with clone. The set helpers compute the code
 * points a one-character item matches, applying case folding and dot_all as RE2 would.
 */
#include "regex_tree.h"

#include <utility>

namespace maradune::analyzer {

NodePtr make_node(Kind kind) {
  auto node = std::make_unique<Node>();
  node->kind = kind;
  return node;
}

// Each field is copied and children are cloned recursively, so the copy shares no node with the
// source; a field added to Node must be added here too.
NodePtr clone(const Node& node) {
  auto copy = std::make_unique<Node>();
  copy->kind = node.kind;
  copy->literal = node.literal;
  copy->set = node.set;
  copy->negated = node.negated;
  copy->flags = node.flags;
  copy->text = node.text;
  copy->min = node.min;
  copy->max = node.max;
  copy->greedy = node.greedy;
  for (const auto& child : node.children) copy->children.push_back(clone(*child));
  return copy;
}

NodePtr make_class(icu::UnicodeSet set, bool negated, Flags flags) {
  NodePtr node = make_node(Kind::kClass);
  node->set = std::move(set);
  node->negated = negated;
  node->flags = flags;
  return node;
}

NodePtr make_concat(std::vector<NodePtr> children) {
  // A single child is returned unwrapped, so no one-part concatenation is built; an empty vector
  // gives a kConcat with no children.
  if (children.size() == 1) return std::move(children[0]);
  NodePtr node = make_node(Kind::kConcat);
  node->children = std::move(children);
  return node;
}

NodePtr make_alternate(std::vector<NodePtr> children) {
  if (children.size() == 1) return std::move(children[0]);
  NodePtr node = make_node(Kind::kAlternate);
  node->children = std::move(children);
  return node;
}

NodePtr concat_of(NodePtr first, NodePtr second) {
  std::vector<NodePtr> parts;
  parts.push_back(std::move(first));
  parts.push_back(std::move(second));
  return make_concat(std::move(parts));
}

NodePtr make_guard(const char* text) {
  NodePtr node = make_node(Kind::kGuard);
  node->text = text;
  return node;
}

icu::UnicodeSet thawed(const icu::UnicodeSet& set) {
  // Building with addAll into a fresh set, rather than copy-constructing, yields a set that is not
  // frozen and so accepts changes.
  icu::UnicodeSet copy;
  copy.addAll(set);
  return copy;
}

icu::UnicodeSet as_folded(icu::UnicodeSet set, const Flags& flags) {
  if (flags.fold) {
    set.closeOver(USET_CASE_INSENSITIVE);
    // Case closure can add multi-character strings; removing them keeps single code points only,
    // so folding {a} gives {a, A}.
    set.removeAllStrings();
  }
  return set;
}

bool single_character(const Node& node) {
  return node.kind == Kind::kLiteral || node.kind == Kind::kClass || node.kind == Kind::kDot;
}

icu::UnicodeSet matched_chars(const Node& node) {
  icu::UnicodeSet set;
  switch (node.kind) {
    case Kind::kDot:
      set.add(0, kMaxCodePoint);
      // Only dot_all is applied here: case folding cannot change the set of all code points.
      if (!node.flags.dot_all) set.remove(U'\n');
      return set;
    case Kind::kLiteral:
      set.add(node.literal);
      return as_folded(std::move(set), node.flags);
    default:
      set = as_folded(node.set, node.flags);
      // Folding happens before the complement, so a folded [^a] excludes both a and A.
      if (node.negated) set.complement();
      return set;
  }
}

}  // namespace maradune::analyzer
