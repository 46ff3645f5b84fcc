#ifndef MARADUNE_ANONYMIZER_RESULT_H_
#define MARADUNE_ANONYMIZER_RESULT_H_

#include <optional>
#include <utility>
#include <variant>

#include "maradune/anonymizer/anonymize_error.h"

namespace maradune::anonymizer {

// Either a value of type T or an AnonymizeError: how the library reports
// every failure that a caller's input can cause. Failures no input can
// cause are thrown instead (see anonymizing_engine.h).
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(AnonymizeError error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }

  // Require ok().
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }

  // Requires !ok().
  const AnonymizeError& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, AnonymizeError> state_;
};

// Success without a value, or an AnonymizeError.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;  // success
  Result(AnonymizeError error) : error_(std::move(error)) {}

  bool ok() const { return !error_.has_value(); }

  // Requires !ok().
  const AnonymizeError& error() const { return *error_; }

 private:
  std::optional<AnonymizeError> error_;
};

}  // namespace maradune::anonymizer

#endif  // MARADUNE_ANONYMIZER_RESULT_H_
