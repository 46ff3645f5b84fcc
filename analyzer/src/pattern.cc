/*
 * Compiles a named pattern's regex at construction and throws InternalFault, carrying the name and
 * compiler error, when that fails.
 */
#include "pattern.h"

#include <utility>

#include "maradune/analyzer/internal_fault.h"

namespace maradune::analyzer {

Pattern::Pattern(std::string name, std::string_view regex, double score)
    : name_(std::move(name)), regex_(regex), score_(score) {
  if (!regex_.ok()) {
    throw InternalFault("invalid pattern `" + name_ + "`: " + regex_.error());
  }
}

}  // namespace maradune::analyzer
