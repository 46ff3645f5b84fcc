/*
 * Exercises the parameter value type, string parameter lookup, the operator registry and the
 * engine's operator lookup through their public calls. The ParamValue tests build values with the
 * named factories, then assert deep copies, equality that separates variants and number kinds,
 * tag-matched accessors, a null state after a move, and a nesting limit. FixedOperator has a fixed
 * output and an optional destruction counter, which show how the registry files operators by name
 * and kind. The last test runs a default engine over one span with a DEFAULT setting for each
 * operator name and reads back "ok" or the error message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <utility>

#include "maradune/anonymizer/anonymizing_engine.h"
#include "maradune/anonymizer/param_map.h"
#include "maradune/anonymizer/param_value.h"
#include "operator_registry.h"

namespace maradune::anonymizer {
namespace {

// Reassigning the original after copying it leaves the copy unchanged, so the copy shares no
// storage with it.
TEST(ParamValueTest, CopiesAreDeep) {
  ParamValue::Object inner{{"b", ParamValue::signed_number(-2)}, {"a", ParamValue::string("x")}};
  ParamValue original = ParamValue::array(
      {ParamValue::object(inner), ParamValue::boolean(true), ParamValue::float_number(2.5)});
  ParamValue copy = original;
  EXPECT_EQ(copy, original);
  ParamValue mutated = ParamValue::array({ParamValue::null()});
  original = mutated;  // the copy must not see this
  ASSERT_NE(copy.as_array(), nullptr);
  ASSERT_EQ(copy.as_array()->size(), 3u);
  const ParamValue::Object* obj = (*copy.as_array())[0].as_object();
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(obj->begin()->first, "a");  // ordered by key bytes
  EXPECT_EQ(*obj->at("a").as_string(), "x");
  EXPECT_EQ(obj->at("b").signed_value(), -2);
  EXPECT_EQ(original, mutated);

  // ParamMap copies are deep as well: clearing the source map leaves the copied entry equal to the
  // value.
  ParamMap map{{"k", copy}};
  ParamMap map_copy = map;
  map.clear();
  EXPECT_EQ(map_copy.at("k"), copy);
}

TEST(ParamValueTest, EqualityDistinguishesVariantsAndNumberKinds) {
  // Equal numbers of different kinds, or a string that spells a boolean, still compare unequal, so
  // equality checks the tag and number kind and not just the payload.
  EXPECT_NE(ParamValue::unsigned_number(1), ParamValue::signed_number(1));
  EXPECT_NE(ParamValue::signed_number(1), ParamValue::float_number(1.0));
  EXPECT_NE(ParamValue::string("true"), ParamValue::boolean(true));
  EXPECT_NE(ParamValue::null(), ParamValue::array({}));
  EXPECT_EQ(ParamValue::object({}), ParamValue::object({}));
  EXPECT_EQ(ParamValue(), ParamValue::null());
}

TEST(ParamValueTest, TagsKindsAndPayloadsRoundTrip) {
  using Tag = ParamValue::Tag;
  using Kind = ParamValue::NumberKind;
  EXPECT_EQ(ParamValue::null().tag(), Tag::kNull);
  EXPECT_EQ(ParamValue::boolean(false).tag(), Tag::kBool);
  EXPECT_EQ(ParamValue::string("").tag(), Tag::kString);
  EXPECT_EQ(ParamValue::array({}).tag(), Tag::kArray);
  EXPECT_EQ(ParamValue::object({}).tag(), Tag::kObject);

  // Each number kind round-trips its extreme unchanged through its own accessor. signbit is needed
  // because -0.0 == 0.0 would hide a lost sign.
  const ParamValue u = ParamValue::unsigned_number(UINT64_MAX);
  const ParamValue i = ParamValue::signed_number(INT64_MIN);
  const ParamValue f = ParamValue::float_number(-0.0);
  for (const ParamValue* number : {&u, &i, &f}) EXPECT_EQ(number->tag(), Tag::kNumber);
  EXPECT_EQ(u.number_kind(), Kind::kUnsigned);
  EXPECT_EQ(u.unsigned_value(), UINT64_MAX);
  EXPECT_EQ(i.number_kind(), Kind::kSigned);
  EXPECT_EQ(i.signed_value(), INT64_MIN);
  EXPECT_EQ(f.number_kind(), Kind::kFloat);
  EXPECT_TRUE(std::signbit(f.float_value()));

  // Floats compare as doubles: -0.0 equals 0.0, and NaN equals nothing.
  EXPECT_EQ(f, ParamValue::float_number(0.0));
  // A NaN compares unequal even to itself, and so does an array holding it, so arrays compare
  // their members by the same float rule.
  const ParamValue nan = ParamValue::float_number(std::nan(""));
  EXPECT_NE(nan, nan);
  EXPECT_NE(ParamValue::array({nan}), ParamValue::array({nan}));

  // Each as_ accessor returns a pointer to the payload only when the tag matches, else null; a
  // number is not read as a boolean.
  EXPECT_EQ(*ParamValue::boolean(true).as_bool(), true);
  EXPECT_EQ(ParamValue::boolean(true).as_string(), nullptr);
  EXPECT_EQ(ParamValue::string("x").as_bool(), nullptr);
  EXPECT_EQ(ParamValue::unsigned_number(1).as_bool(), nullptr);
}

TEST(ParamValueTest, MovedFromValuesAreNull) {
  // A moved-from array or object once kept its tag without its payload, so
  // comparing or copying it read through a null pointer.
  for (ParamValue source : {ParamValue::array({ParamValue::string("x")}),
                            ParamValue::object({{"k", ParamValue::null()}}), ParamValue::string("s")}) {
    // For an array, an object and a string alike, the moved-to value equals a prior copy, and the
    // source becomes null, which can still be compared and copied.
    const ParamValue kept = source;
    ParamValue moved = std::move(source);
    EXPECT_EQ(moved, kept);
    EXPECT_EQ(source, ParamValue::null());  // NOLINT(bugprone-use-after-move)
    const ParamValue copy = source;         // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(copy.tag(), ParamValue::Tag::kNull);
    ParamValue assigned = ParamValue::boolean(true);
    assigned = std::move(moved);
    EXPECT_EQ(assigned, kept);
    EXPECT_EQ(moved.tag(), ParamValue::Tag::kNull);  // NOLINT(bugprone-use-after-move)
  }
  // Assigning a value its own member leaves a whole value.
  ParamValue outer = ParamValue::array({ParamValue::array({ParamValue::string("inner")})});
  // member is a copy of the inner array. Moving it into outer replaces outer's payload, and the
  // result equals that inner array.
  ParamValue member = (*outer.as_array())[0];
  outer = std::move(member);
  EXPECT_EQ(outer, ParamValue::array({ParamValue::string("inner")}));
}

TEST(ParamValueTest, NestingIsBounded) {
  ParamValue deep = ParamValue::string("leaf");
  // Alternating arrays and objects for kMaxNesting wrappings builds a value exactly at the limit,
  // which copies and compares. One more wrapping throws length_error from either factory.
  for (int i = 0; i < ParamValue::kMaxNesting; ++i) {
    deep = i % 2 == 0 ? ParamValue::array({deep}) : ParamValue::object({{"k", deep}});
  }
  const ParamValue copy = deep;
  EXPECT_EQ(copy, deep);
  EXPECT_THROW(ParamValue::array({deep}), std::length_error);
  EXPECT_THROW(ParamValue::object({{"k", deep}}), std::length_error);
  // Siblings do not add up: only the deepest member counts.
  EXPECT_NO_THROW(ParamValue::array({(*deep.as_object()).at("k"), (*deep.as_object()).at("k")}));
}

TEST(ParamStrTest, OnlyStringsCount) {
  // The entries cover every tag plus an empty string. param_str yields a value only for string
  // entries, the empty one included.
  const ParamMap params{
      {"s", ParamValue::string("text")},        {"empty", ParamValue::string("")},
      {"n", ParamValue::unsigned_number(3)},    {"b", ParamValue::boolean(true)},
      {"null", ParamValue::null()},             {"a", ParamValue::array({ParamValue::string("x")})},
      {"o", ParamValue::object({{"s", ParamValue::string("x")}})},
  };
  EXPECT_EQ(param_str(params, "s"), "text");
  EXPECT_EQ(param_str(params, "empty"), "");
  // "missing" and "S" are absent keys; "S" also shows that lookup matches case, since "s" is
  // present.
  for (const char* key : {"n", "b", "null", "a", "o", "missing", "S"}) {
    EXPECT_FALSE(param_str(params, key).has_value()) << key;
  }
  EXPECT_FALSE(param_str(ParamMap{}, "s").has_value());
}

// apply returns output_ whatever the input, and check_params accepts any map. When given a
// counter, the destructor increments it, so a test can see when the registry drops this operator.
class FixedOperator : public AnonymizeOperator {
 public:
  FixedOperator(std::string_view name, OperatorKind kind, std::string output, int* destroyed)
      : name_(name), kind_(kind), output_(std::move(output)), destroyed_(destroyed) {}
  ~FixedOperator() override {
    if (destroyed_ != nullptr) ++*destroyed_;
  }
  std::string_view name() const override { return name_; }
  OperatorKind kind() const override { return kind_; }
  Result<std::string> apply(std::string_view, const ParamMap&) const override { return output_; }
  Result<void> check_params(const ParamMap&) const override { return {}; }

 private:
  std::string name_;
  OperatorKind kind_;
  std::string output_;
  int* destroyed_;
};

TEST(OperatorRegistryTest, LaterRegistrationReplacesWithinItsKindOnly) {
  OperatorRegistry registry;
  int destroyed = 0;
  // Registering a restore "op" leaves the first anonymize "op" alone. The second anonymize "op"
  // replaces it and destroys it, which brings destroyed to 1.
  registry.register_operator(
      std::make_unique<FixedOperator>("op", OperatorKind::kAnonymize, "first", &destroyed));
  registry.register_operator(
      std::make_unique<FixedOperator>("op", OperatorKind::kRestore, "restore", nullptr));
  registry.register_operator(
      std::make_unique<FixedOperator>("op", OperatorKind::kAnonymize, "second", nullptr));
  EXPECT_EQ(destroyed, 1);
  ASSERT_EQ(registry.anonymize_operators().size(), 1u);
  EXPECT_EQ(registry.find_anonymize_operator("op")->apply("", {}).value(), "second");
  EXPECT_EQ(registry.find_restore_operator("op")->apply("", {}).value(), "restore");
  // Lookup uses the exact name: "Op" finds nothing.
  EXPECT_EQ(registry.find_anonymize_operator("Op"), nullptr);
  // A null registration is ignored, and the anonymize list still holds one operator.
  registry.register_operator(nullptr);
  EXPECT_EQ(registry.anonymize_operators().size(), 1u);
}

// The engine looks up exactly the seven anonymize operators, by exact
// name; "decrypt" is filed as a restore operator, which it never consults.
TEST(OperatorRegistryTest, EngineFindsTheSevenAnonymizeOperatorsOnly) {
  const AnonymizingEngine engine;
  // Anonymizes "ab" with one span covering it, under a DEFAULT setting with empty parameters, and
  // yields "ok" or the error message.
  auto outcome = [&](const char* name) {
    const OperatorSettingMap settings{{"DEFAULT", OperatorSetting{name, {}}}};
    Result<AnonymizeOutcome> r = engine.anonymize("ab", {{"T", 0, 2, 0.5}}, settings);
    return r.ok() ? std::string("ok") : r.error().message();
  };
  for (const char* name : {"replace", "redact", "mask", "hash", "keep", "surrogate"}) {
    EXPECT_EQ(outcome(name), "ok") << name;
  }
  // "encrypt" is found: its parameter check runs and rejects the empty map.
  EXPECT_EQ(outcome("encrypt"), "`key` is required");
  // "decrypt" is registered only as a restore operator, and "Replace" differs in case. Both are
  // reported as unknown anonymize operators.
  EXPECT_EQ(outcome("decrypt"), "unknown anonymize operator `decrypt`");
  EXPECT_EQ(outcome("Replace"), "unknown anonymize operator `Replace`");
}

}  // namespace
}  // namespace maradune::anonymizer
