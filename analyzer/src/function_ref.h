#ifndef MARADUNE_ANALYZER_FUNCTION_REF_H_
#define MARADUNE_ANALYZER_FUNCTION_REF_H_

#include <memory>
#include <type_traits>
#include <utility>

namespace maradune::analyzer {

template <typename Signature>
class FunctionRef;

// A non-owning reference to a callable, for parameters that are called
// during the call and never kept: unlike std::function it never allocates,
// whatever the callable captures. The callable must outlive every use of
// the reference; a temporary passed straight as an argument does.
template <typename R, typename... Args>
class FunctionRef<R(Args...)> {
 public:
  template <typename F,
            typename = std::enable_if_t<!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> &&
                                        std::is_invocable_r_v<R, F&, Args...>>>
  FunctionRef(F&& f) noexcept  // NOLINT(google-explicit-constructor): used as a parameter type
      : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
        call_([](void* object, Args... args) -> R {
          return (*static_cast<std::remove_reference_t<F>*>(object))(std::forward<Args>(args)...);
        }) {}

  R operator()(Args... args) const { return call_(object_, std::forward<Args>(args)...); }

 private:
  void* object_;
  R (*call_)(void*, Args...);
};

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_FUNCTION_REF_H_
