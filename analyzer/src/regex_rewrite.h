#ifndef MARADUNE_ANALYZER_REGEX_REWRITE_H_
#define MARADUNE_ANALYZER_REGEX_REWRITE_H_

#include <string>

#include "regex_syntax.h"
#include "regex_tree.h"

namespace maradune::analyzer {

// A pattern's tree rewritten into trees RE2 runs exactly; see
// TranslatedPattern for what each one matches.
struct RewrittenPattern {
  NodePtr main;
  NodePtr at_start;  // null unless a kMixed leading boundary needs it
  EdgeKind leading = EdgeKind::kNone;
  EdgeKind trailing = EdgeKind::kNone;
};

// Rewrites `root`, a parsed pattern, for RE2: a word boundary at its start
// (after leading flags) or end becomes a guard that consumes the
// neighbouring character or matches the text's edge, and preferences
// among alternatives stay as written. Returns false with a message in
// *error when the pattern holds what no rewrite runs exactly: a boundary
// anywhere else, a boundary next to an item that can match nothing or an
// optional item of both word and non-word characters, a pattern with a
// boundary that can match the empty string, or an unbounded greedy
// repetition other than + of an item that prefers to match nothing.
bool rewrite_for_re2(NodePtr root, RewrittenPattern* out, std::string* error);

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_REGEX_REWRITE_H_
