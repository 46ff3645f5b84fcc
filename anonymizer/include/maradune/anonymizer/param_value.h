#ifndef MARADUNE_ANONYMIZER_PARAM_VALUE_H_
#define MARADUNE_ANONYMIZER_PARAM_VALUE_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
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

  ParamValue();  // null
  ParamValue(const ParamValue& other);
  ParamValue(ParamValue&& other) noexcept;
  ParamValue& operator=(const ParamValue& other);
  ParamValue& operator=(ParamValue&& other) noexcept;
  ~ParamValue();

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

  Tag tag() const { return tag_; }

  // Each accessor answers null when the value holds another variant.
  const bool* as_bool() const;
  const std::string* as_string() const;
  const Array* as_array() const;
  const Object* as_object() const;

  // The number's kind and payload; only meaningful when tag() is kNumber.
  NumberKind number_kind() const { return number_kind_; }
  std::uint64_t unsigned_value() const { return number_.u; }
  std::int64_t signed_value() const { return number_.i; }
  double float_value() const { return number_.f; }

  // Deep, variant by variant; floats compare as doubles.
  friend bool operator==(const ParamValue& a, const ParamValue& b);

 private:
  union Number {
    std::uint64_t u;
    std::int64_t i;
    double f;
  };

  static ParamValue number(NumberKind kind, Number payload);
  // The nesting of a container holding values of these depths.
  static int container_depth(int deepest_member);
  void swap(ParamValue& other) noexcept;

  // array_ is set exactly when tag_ is kArray, object_ exactly when it is
  // kObject.
  Tag tag_ = Tag::kNull;
  std::uint8_t depth_ = 0;  // 0 for a scalar, else 1 + the deepest member's
  bool bool_ = false;
  NumberKind number_kind_ = NumberKind::kUnsigned;
  Number number_{0};
  std::string string_;
  std::unique_ptr<Array> array_;
  std::unique_ptr<Object> object_;
};

}  // namespace maradune::anonymizer

#endif  // MARADUNE_ANONYMIZER_PARAM_VALUE_H_
