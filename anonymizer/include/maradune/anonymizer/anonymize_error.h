#ifndef MARADUNE_ANONYMIZER_ANONYMIZE_ERROR_H_
#define MARADUNE_ANONYMIZER_ANONYMIZE_ERROR_H_

#include <string>
#include <utility>

namespace maradune::anonymizer {

// The error value of every operator and of the engine. It carries only a
// message; callers show that message unchanged.
class AnonymizeError {
 public:
  explicit AnonymizeError(std::string message) : message_(std::move(message)) {}

  const std::string& message() const { return message_; }

  friend bool operator==(const AnonymizeError&, const AnonymizeError&) = default;

 private:
  std::string message_;
};

}  // namespace maradune::anonymizer

#endif  // MARADUNE_ANONYMIZER_ANONYMIZE_ERROR_H_
