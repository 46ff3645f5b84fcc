#ifndef MARADUNE_ANALYZER_REGEX_PRINTER_H_
#define MARADUNE_ANALYZER_REGEX_PRINTER_H_

#include <string>

#include "regex_syntax.h"
#include "regex_tree.h"

namespace maradune::analyzer {

// Appends `node` to *out in RE2's syntax, matching what the tree matches:
// every character as a \x{...} escape, every class as explicit ranges,
// groups without capture, greediness written out on each repetition (never
// the U flag), each guard with the word-character class in place of its
// W. A word boundary item prints as nothing: the rewrite leaves none.
// With ClassWidth::kWide the classes print as that width states.
void print_re2(const Node& node, std::string* out, ClassWidth width = ClassWidth::kExact);

// The members of the word-character class as print_re2 writes them,
// without the brackets.
const std::string& word_class_members();

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_REGEX_PRINTER_H_
