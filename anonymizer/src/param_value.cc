/*
 * Builds parameter values as a variant of null, boolean, three number kinds, string, array and
 * object, and records with each value its nesting depth. Scalars have depth 0, and a container has
 * one more than its deepest member; a container deeper than kMaxNesting is refused. The typed
 * readers answer a null pointer or zero when the value holds another alternative.
 */
#include "maradune/anonymizer/param_value.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>

namespace maradune::anonymizer {
namespace {

// Answers T{} rather than converting: signed_number(-3).unsigned_value() is 0, not a wrapped
// value.
template <typename T, typename Variant>
T payload_or_zero(const Variant& value) {
  const T* payload = std::get_if<T>(&value);
  return payload != nullptr ? *payload : T{};
}

}  // namespace

// The depth is cast to eight bits; the factories pass only 0 or a depth that container_depth has
// checked.
ParamValue::ParamValue(Value value, int depth)
    : value_(std::move(value)), depth_(static_cast<std::uint8_t>(depth)) {}

// The moved-from value becomes null rather than an emptied string, array or
// object, so that what it holds never depends on how it was moved.
ParamValue::ParamValue(ParamValue&& other) noexcept { swap(other); }

ParamValue& ParamValue::operator=(const ParamValue& other) {
  // Copied whole before anything is replaced: `other` may be a member of
  // this value.
  if (this != &other) *this = ParamValue(other);
  return *this;
}

ParamValue& ParamValue::operator=(ParamValue&& other) noexcept {
  // Through a temporary, so that `other` ends null even when it is a member
  // of this value, and the old contents are destroyed last.
  ParamValue taken(std::move(other));
  swap(taken);
  return *this;
}

void ParamValue::swap(ParamValue& other) noexcept {
  value_.swap(other.value_);
  std::swap(depth_, other.depth_);
}

// Example: an array of scalars has depth 1, and an array holding it has depth 2; a member already
// at kMaxNesting makes the container throw std::length_error before it is built.
int ParamValue::container_depth(int deepest_member) {
  if (deepest_member >= kMaxNesting) {
    throw std::length_error("parameter value nests deeper than " + std::to_string(kMaxNesting) +
                            " levels");
  }
  return deepest_member + 1;
}

ParamValue ParamValue::null() { return ParamValue(); }

ParamValue ParamValue::boolean(bool value) {
  return ParamValue(Value(std::in_place_type<bool>, value), 0);
}

ParamValue ParamValue::unsigned_number(std::uint64_t value) {
  return ParamValue(Value(std::in_place_type<std::uint64_t>, value), 0);
}

ParamValue ParamValue::signed_number(std::int64_t value) {
  return ParamValue(Value(std::in_place_type<std::int64_t>, value), 0);
}

ParamValue ParamValue::float_number(double value) {
  return ParamValue(Value(std::in_place_type<double>, value), 0);
}

ParamValue ParamValue::string(std::string value) {
  return ParamValue(Value(std::in_place_type<std::string>, std::move(value)), 0);
}

ParamValue ParamValue::array(Array values) {
  // An empty array starts from 0 and so has depth 1.
  int deepest = 0;
  for (const ParamValue& value : values) deepest = std::max<int>(deepest, value.depth_);
  const int depth = container_depth(deepest);
  return ParamValue(Value(std::in_place_type<Array>, std::move(values)), depth);
}

ParamValue ParamValue::object(Object members) {
  int deepest = 0;
  for (const auto& [key, value] : members) deepest = std::max<int>(deepest, value.depth_);
  const int depth = container_depth(deepest);
  return ParamValue(Value(std::in_place_type<Object>, std::move(members)), depth);
}

ParamValue::Tag ParamValue::tag() const {
  // Indexed by the variant's alternative index; the static_assert fails the build if an
  // alternative is added without a tag.
  static constexpr Tag kTags[] = {Tag::kNull,   Tag::kBool,   Tag::kNumber, Tag::kNumber,
                                  Tag::kNumber, Tag::kString, Tag::kArray,  Tag::kObject};
  static_assert(std::size(kTags) == std::variant_size_v<Value>);
  return kTags[value_.index()];
}

// Only meaningful after tag() says kNumber: every non-number alternative also answers kUnsigned.
ParamValue::NumberKind ParamValue::number_kind() const {
  if (std::holds_alternative<std::int64_t>(value_)) return NumberKind::kSigned;
  if (std::holds_alternative<double>(value_)) return NumberKind::kFloat;
  return NumberKind::kUnsigned;
}

std::uint64_t ParamValue::unsigned_value() const { return payload_or_zero<std::uint64_t>(value_); }
std::int64_t ParamValue::signed_value() const { return payload_or_zero<std::int64_t>(value_); }
double ParamValue::float_value() const { return payload_or_zero<double>(value_); }

const bool* ParamValue::as_bool() const { return std::get_if<bool>(&value_); }
const std::string* ParamValue::as_string() const { return std::get_if<std::string>(&value_); }
const ParamValue::Array* ParamValue::as_array() const { return std::get_if<Array>(&value_); }
const ParamValue::Object* ParamValue::as_object() const { return std::get_if<Object>(&value_); }

// Compares the variants only: different alternatives are unequal, so unsigned 1 and signed 1
// differ, and a NaN float equals nothing, itself included.
bool operator==(const ParamValue& a, const ParamValue& b) { return a.value_ == b.value_; }

}  // namespace maradune::anonymizer
