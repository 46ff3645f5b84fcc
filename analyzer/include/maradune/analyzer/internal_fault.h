#ifndef MARADUNE_ANALYZER_INTERNAL_FAULT_H_
#define MARADUNE_ANALYZER_INTERNAL_FAULT_H_

#include <stdexcept>
#include <string>

namespace maradune::analyzer {

// Thrown for a fault that no input can cause, such as a built-in pattern
// that does not compile. Its message is the fault's text; the Python module
// turns it into PanicException.
class InternalFault : public std::runtime_error {
 public:
  explicit InternalFault(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_INTERNAL_FAULT_H_
