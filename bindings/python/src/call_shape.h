#ifndef MARADUNE_PYTHON_CALL_SHAPE_H_
#define MARADUNE_PYTHON_CALL_SHAPE_H_

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "py_ref.h"
#include "python_api.h"

namespace maradune::python {

// The most parameters a signature may have: BoundArguments keeps one slot
// for each, on the stack.
inline constexpr std::size_t kMaxParameters = 8;

// The parameter list of one callable. Every parameter is
// positional-or-keyword; the first `required` ones have no default.
struct Signature {
  // A list longer than kMaxParameters does not compile.
  template <std::size_t N>
    requires(N <= kMaxParameters)
  constexpr Signature(const char* display_name, const char* const (&names)[N],
                      std::size_t required)
      : display_name(display_name), names(names), required(required) {}
  // No parameters at all.
  constexpr Signature(const char* display_name, std::span<const char* const, 0> no_names,
                      std::size_t required)
      : display_name(display_name), names(no_names), required(required) {}

  const char* display_name;  // "analyze()", "Analyzer.analyze()", ...
  std::span<const char* const> names;
  std::size_t required;
};

// The arguments of one call, mapped onto the parameters of its signature.
// Holds a strong reference to each given argument for the length of the
// call, so user code run during conversion cannot free one, and the UTF-8
// copies made of its str arguments.
class BoundArguments {
 public:
  explicit BoundArguments(const Signature& signature) : signature_(signature) {}

  const Signature& signature() const { return signature_; }
  // The argument of parameter `index`; null when it was not given.
  PyObject* get(std::size_t index) const { return slots_[index].get(); }
  const char* name(std::size_t index) const { return signature_.names[index]; }

  // Keeps `copy`, a new reference to an object that holds the text read
  // from argument `index` (its UTF-8 copy), for as long as the arguments
  // live. Views of the arguments and of the copies stay valid with the
  // interpreter lock released, since neither can change.
  void keep_copy(std::size_t index, PyRef copy) const { copies_[index] = std::move(copy); }

 private:
  friend bool bind_arguments(PyObject* args, PyObject* kwargs, BoundArguments* bound);
  const Signature& signature_;
  std::array<PyRef, kMaxParameters> slots_;
  // Filled during conversion, which sees the arguments as read-only.
  mutable std::array<PyRef, kMaxParameters> copies_;
};

// Maps a call's positional tuple (or null) and keyword dict (or null) onto
// the parameters of `bound`'s signature. Returns false with TypeError set,
// in the interpreter's wording, for too many positional arguments, an
// unknown or repeated keyword, or a missing required argument.
bool bind_arguments(PyObject* args, PyObject* kwargs, BoundArguments* bound);

}  // namespace maradune::python

#endif  // MARADUNE_PYTHON_CALL_SHAPE_H_
