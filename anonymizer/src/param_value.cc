#include "maradune/anonymizer/param_value.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace maradune::anonymizer {

ParamValue::ParamValue() = default;

ParamValue::ParamValue(const ParamValue& other)
    : tag_(other.tag_),
      depth_(other.depth_),
      bool_(other.bool_),
      number_kind_(other.number_kind_),
      number_(other.number_),
      string_(other.string_),
      array_(other.array_ ? std::make_unique<Array>(*other.array_) : nullptr),
      object_(other.object_ ? std::make_unique<Object>(*other.object_) : nullptr) {}

// The moved-from value becomes null: keeping its tag without its payload
// would leave an array or object that points nowhere.
ParamValue::ParamValue(ParamValue&& other) noexcept : ParamValue() { swap(other); }

ParamValue& ParamValue::operator=(const ParamValue& other) {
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

ParamValue::~ParamValue() = default;

void ParamValue::swap(ParamValue& other) noexcept {
  std::swap(tag_, other.tag_);
  std::swap(depth_, other.depth_);
  std::swap(bool_, other.bool_);
  std::swap(number_kind_, other.number_kind_);
  std::swap(number_, other.number_);
  string_.swap(other.string_);
  array_.swap(other.array_);
  object_.swap(other.object_);
}

int ParamValue::container_depth(int deepest_member) {
  if (deepest_member >= kMaxNesting) {
    throw std::length_error("parameter value nests deeper than " + std::to_string(kMaxNesting) +
                            " levels");
  }
  return deepest_member + 1;
}

ParamValue ParamValue::null() { return ParamValue(); }

ParamValue ParamValue::boolean(bool value) {
  ParamValue v;
  v.tag_ = Tag::kBool;
  v.bool_ = value;
  return v;
}

ParamValue ParamValue::number(NumberKind kind, Number payload) {
  ParamValue v;
  v.tag_ = Tag::kNumber;
  v.number_kind_ = kind;
  v.number_ = payload;
  return v;
}

ParamValue ParamValue::unsigned_number(std::uint64_t value) {
  return number(NumberKind::kUnsigned, Number{.u = value});
}

ParamValue ParamValue::signed_number(std::int64_t value) {
  return number(NumberKind::kSigned, Number{.i = value});
}

ParamValue ParamValue::float_number(double value) {
  return number(NumberKind::kFloat, Number{.f = value});
}

ParamValue ParamValue::string(std::string value) {
  ParamValue v;
  v.tag_ = Tag::kString;
  v.string_ = std::move(value);
  return v;
}

ParamValue ParamValue::array(Array values) {
  int deepest = 0;
  for (const ParamValue& value : values) deepest = std::max<int>(deepest, value.depth_);
  ParamValue v;
  v.depth_ = static_cast<std::uint8_t>(container_depth(deepest));
  v.tag_ = Tag::kArray;
  v.array_ = std::make_unique<Array>(std::move(values));
  return v;
}

ParamValue ParamValue::object(Object members) {
  int deepest = 0;
  for (const auto& [key, value] : members) deepest = std::max<int>(deepest, value.depth_);
  ParamValue v;
  v.depth_ = static_cast<std::uint8_t>(container_depth(deepest));
  v.tag_ = Tag::kObject;
  v.object_ = std::make_unique<Object>(std::move(members));
  return v;
}

const bool* ParamValue::as_bool() const { return tag_ == Tag::kBool ? &bool_ : nullptr; }

const std::string* ParamValue::as_string() const {
  return tag_ == Tag::kString ? &string_ : nullptr;
}

const ParamValue::Array* ParamValue::as_array() const {
  return tag_ == Tag::kArray ? array_.get() : nullptr;
}

const ParamValue::Object* ParamValue::as_object() const {
  return tag_ == Tag::kObject ? object_.get() : nullptr;
}

bool operator==(const ParamValue& a, const ParamValue& b) {
  if (a.tag_ != b.tag_) return false;
  switch (a.tag_) {
    case ParamValue::Tag::kNull:
      return true;
    case ParamValue::Tag::kBool:
      return a.bool_ == b.bool_;
    case ParamValue::Tag::kNumber:
      if (a.number_kind_ != b.number_kind_) return false;
      switch (a.number_kind_) {
        case ParamValue::NumberKind::kUnsigned:
          return a.number_.u == b.number_.u;
        case ParamValue::NumberKind::kSigned:
          return a.number_.i == b.number_.i;
        case ParamValue::NumberKind::kFloat:
          return a.number_.f == b.number_.f;
      }
      return false;
    case ParamValue::Tag::kString:
      return a.string_ == b.string_;
    case ParamValue::Tag::kArray:
      return *a.array_ == *b.array_;
    case ParamValue::Tag::kObject:
      return *a.object_ == *b.object_;
  }
  return false;
}

}  // namespace maradune::anonymizer
