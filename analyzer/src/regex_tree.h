#ifndef MARADUNE_ANALYZER_REGEX_TREE_H_
#define MARADUNE_ANALYZER_REGEX_TREE_H_

#include <unicode/uniset.h>

#include <memory>
#include <string>
#include <vector>

namespace maradune::analyzer {

// The syntax tree of a pattern: the parser builds it, the rewrite turns it
// into one RE2 runs exactly, the printer writes it out in RE2's syntax.

constexpr UChar32 kMaxCodePoint = 0x10FFFF;

// The upper count of a repetition without one, as in a* or a{2,}.
constexpr int kUnbounded = -1;

// Flags in effect at a point of the pattern.
struct Flags {
  bool fold = false;        // i
  bool dot_all = false;     // s
  bool swap_greed = false;  // U: a bare repetition is lazy, one with "?" greedy
};

enum class Kind {
  kEmpty,
  kLiteral,
  kClass,
  kDot,
  kAssert,        // ^ $ \A \z, printed as `text`
  kWordBoundary,  // \b, only valid at the pattern's edges
  kFlags,         // (?flags), printed as `text`
  kGroup,         // (...) or (?flags:...); `text` holds the flags, if any
  kConcat,
  kAlternate,
  kRepeat,
  kGuard,  // a boundary guard built by the rewrite (see make_guard)
};

struct Node;
using NodePtr = std::unique_ptr<Node>;

struct Node {
  Kind kind = Kind::kEmpty;
  UChar32 literal = 0;
  icu::UnicodeSet set;  // kClass: the members before negation
  bool negated = false;
  Flags flags;  // kLiteral, kClass, kDot: the flags they were written under
  std::string text;
  std::vector<NodePtr> children;
  int min = 0;  // kRepeat: the counts, max possibly kUnbounded
  int max = 0;
  bool greedy = true;
};

NodePtr make_node(Kind kind);

// A deep copy of `node`.
NodePtr clone(const Node& node);

NodePtr make_class(icu::UnicodeSet set, bool negated, Flags flags);

// A concatenation or alternation of `children`; the child itself when
// there is only one.
NodePtr make_concat(std::vector<NodePtr> children);
NodePtr make_alternate(std::vector<NodePtr> children);

// The concatenation of `first` and then `second`.
NodePtr concat_of(NodePtr first, NodePtr second);

// A boundary guard printed as `text`, where "[W]" and "[^W]" stand for the
// word-character class and its complement.
NodePtr make_guard(const char* text);

// A changeable copy of `set`. The shared sets are frozen, and a plain copy
// of a frozen set is frozen too (and silently ignores changes).
icu::UnicodeSet thawed(const icu::UnicodeSet& set);

// `set` as RE2 sees it under `flags`: closed over case when folded.
icu::UnicodeSet as_folded(icu::UnicodeSet set, const Flags& flags);

// Whether `node` is a literal, class or dot: an item of one character.
bool single_character(const Node& node);

// The characters the single character `node` matches, flags applied.
icu::UnicodeSet matched_chars(const Node& node);

// Whether `pred` holds for some child of `node`.
template <typename Pred>
bool any_child(const Node& node, Pred pred) {
  for (const auto& child : node.children) {
    if (pred(*child)) return true;
  }
  return false;
}

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_REGEX_TREE_H_
