#ifndef MARADUNE_ANALYZER_REGEX_PARSER_H_
#define MARADUNE_ANALYZER_REGEX_PARSER_H_

#include <string>
#include <string_view>

#include "regex_tree.h"

namespace maradune::analyzer {

// The tree of `pattern`, written in the syntax of the built-in patterns:
// Perl-style classes with Unicode meanings (\d \s \w, \p{...}, nested
// classes and the set operations && -- ~~), inline flags i s m U, named
// and unnamed groups, counted repetitions up to 1000. Word boundaries are
// kept as items wherever they stand; groups keep no capture. Returns null
// with a message in *error when the pattern is malformed, ill-formed
// UTF-8, nests too deeply or uses a construct this syntax lacks.
NodePtr parse_pattern(std::string_view pattern, std::string* error);

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_REGEX_PARSER_H_
