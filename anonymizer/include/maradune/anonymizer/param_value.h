#ifndef MARADUNE_ANONYMIZER_PARAM_VALUE_H_
#define MARADUNE_ANONYMIZER_PARAM_VALUE_H_

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace maradune::anonymizer {

// An owned, tagged operator parameter: null, a boolean, a number, a string,
// an array or an object (a map ordered by the keys' bytes). Copies are
// deep; a moved-from value is null. Operators read parameters by their own
// rules; only a string counts as a text parameter (see param_str).
class ParamValue {
 public:
  enum class Tag : std::uint8_t { kNull = 0, kBool = 1, kNumber = 2, kString = 3, kArray = 4, kObject = 5 };
  enum class NumberKind : std::uint8_t { kUnsigned = 0, kSigned = 1, kFloat = 2 };

  using Array = std::vector<ParamValue>;
  using Object = std::map<std::string, ParamValue>;

  // The deepest nesting of arrays and objects a value may have. Copying,
  // comparing and destroying recurse once per level, so the bound keeps
  // them within a small, fixed stack depth.
  static constexpr int kMaxNesting = 64;

  ParamValue() = default;  // null
  ParamValue(const ParamValue& other) = default;
  ParamValue(ParamValue&& other) noexcept;
  ParamValue& operator=(const ParamValue& other);
  ParamValue& operator=(ParamValue&& other) noexcept;
  ~ParamValue() = default;

  static ParamValue null();
  static ParamValue boolean(bool value);
  static ParamValue unsigned_number(std::uint64_t value);
  static ParamValue signed_number(std::int64_t value);
  static ParamValue float_number(double value);
  static ParamValue string(std::string value);
  // Throw std::length_error when the result would nest more than
  // kMaxNesting arrays and objects deep.
  static ParamValue array(Array values);
  static ParamValue object(Object members);

  Tag tag() const;

  // Each accessor answers null when the value holds another variant.
  const bool* as_bool() const;
  const std::string* as_string() const;
  const Array* as_array() const;
  const Object* as_object() const;

  // The number's kind and payload; only meaningful when tag() is kNumber
  // (and, for a payload, when number_kind() is its kind).
  NumberKind number_kind() const;
  std::uint64_t unsigned_value() const;
  std::int64_t signed_value() const;
  double float_value() const;

  // Deep, variant by variant; floats compare as doubles.
  friend bool operator==(const ParamValue& a, const ParamValue& b);

 private:
  // The alternatives in tag order; the three numbers share the number tag.
  using Value = std::variant<std::monostate, bool, std::uint64_t, std::int64_t, double, std::string,
                             Array, Object>;

  ParamValue(Value value, int depth);

  // The nesting of a container whose deepest member has this nesting.
  static int container_depth(int deepest_member);
  void swap(ParamValue& other) noexcept;

  Value value_;
  std::uint8_t depth_ = 0;  // 0 for a scalar, else 1 + the deepest member's
};

}  // namespace maradune::anonymizer

#endif  // MARADUNE_ANONYMIZER_PARAM_VALUE_H_
