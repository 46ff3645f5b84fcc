// The anonymizing engine on arbitrary spans (inside and outside the text,
// on and off character boundaries, NaN scores), operators and parameter
// values of every variant. Checks the outcome's shape, and that "encrypt"
// output decrypts back to the span's text.

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "crypto_operators.h"
#include "fuzz_check.h"
#include "maradune/anonymizer/anonymizing_engine.h"

namespace {

namespace an = maradune::anonymizer;

const an::AnonymizingEngine& engine() {
  static const an::AnonymizingEngine* const kEngine = new an::AnonymizingEngine();
  return *kEngine;
}

an::ParamValue consume_value(FuzzedDataProvider& input, int depth) {
  switch (input.ConsumeIntegralInRange(0, depth > 3 ? 4 : 6)) {
    case 0:
      return an::ParamValue::null();
    case 1:
      return an::ParamValue::boolean(input.ConsumeBool());
    case 2:
      return an::ParamValue::signed_number(input.ConsumeIntegral<std::int64_t>());
    case 3:
      return input.ConsumeBool() ? an::ParamValue::unsigned_number(input.ConsumeIntegral<std::uint64_t>())
                                 : an::ParamValue::float_number(input.ConsumeFloatingPoint<double>());
    case 4:
      return an::ParamValue::string(input.ConsumeRandomLengthString(40));
    case 5: {
      an::ParamValue::Array values(input.ConsumeIntegralInRange(0, 3));
      for (an::ParamValue& v : values) v = consume_value(input, depth + 1);
      return an::ParamValue::array(std::move(values));
    }
    default: {
      an::ParamValue::Object members;
      const int count = input.ConsumeIntegralInRange(0, 3);
      for (int i = 0; i < count; ++i) {
        members.insert_or_assign(input.ConsumeRandomLengthString(8), consume_value(input, depth + 1));
      }
      return an::ParamValue::object(std::move(members));
    }
  }
}

// Whether `value` holds a NaN anywhere, which compares unequal to itself.
bool holds_nan(const an::ParamValue& value) {
  if (value.tag() == an::ParamValue::Tag::kNumber) {
    return value.number_kind() == an::ParamValue::NumberKind::kFloat && std::isnan(value.float_value());
  }
  if (const an::ParamValue::Array* values = value.as_array()) {
    for (const an::ParamValue& v : *values) {
      if (holds_nan(v)) return true;
    }
  }
  if (const an::ParamValue::Object* members = value.as_object()) {
    for (const auto& [key, v] : *members) {
      if (holds_nan(v)) return true;
    }
  }
  return false;
}

const char* const kOperators[] = {"replace", "redact", "mask", "hash", "keep",
                                  "encrypt", "decrypt", "surrogate", "Replace", ""};
const char* const kParams[] = {"new_value", "masking_char", "chars_to_mask", "from_end",
                               "hash_type", "key",          "entity_type",   "other"};
const char* const kEntityTypes[] = {"PERSON", "EMAIL_ADDRESS", "DEFAULT", "default", ""};

template <typename T, std::size_t N>
const T& pick(FuzzedDataProvider& input, const T (&table)[N]) {
  return table[input.ConsumeIntegralInRange<std::size_t>(0, N - 1)];
}

std::uint64_t consume_offset(FuzzedDataProvider& input, std::size_t text_size) {
  // Mostly inside the text, now and then past its end or far out.
  switch (input.ConsumeIntegralInRange(0, 9)) {
    case 0:
      return input.ConsumeIntegral<std::uint64_t>();
    case 1:
      return text_size + input.ConsumeIntegralInRange(0, 2);
    default:
      return input.ConsumeIntegralInRange<std::uint64_t>(0, text_size);
  }
}

void check_round_trip(FuzzedDataProvider& input) {
  static const std::size_t kKeyLengths[] = {16, 24, 32};
  const std::size_t key_length = pick(input, kKeyLengths);
  std::string key = input.ConsumeBytesAsString(key_length);
  key.resize(key_length, 'k');
  // Keys are text: only the bytes' count matters, so ASCII keeps them valid.
  for (char& c : key) c = static_cast<char>('!' + static_cast<unsigned char>(c) % 90);
  const std::string text = input.ConsumeRemainingBytesAsString();
  an::ParamMap params;
  params.emplace("key", an::ParamValue::string(key));
  const an::Result<std::string> sealed = an::apply_encrypt(text, params);
  FUZZ_CHECK(sealed.ok());
  const an::Result<std::string> opened = an::apply_decrypt(sealed.value(), params);
  // Decrypt insists on UTF-8, so only valid text comes back whole.
  if (opened.ok()) FUZZ_CHECK(opened.value() == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  if (input.ConsumeIntegralInRange(0, 7) == 0) {
    check_round_trip(input);
    return 0;
  }

  an::OperatorSettingMap settings;
  const int setting_count = input.ConsumeIntegralInRange(0, 3);
  for (int i = 0; i < setting_count; ++i) {
    an::OperatorSetting setting;
    setting.operator_name = input.ConsumeBool() ? pick(input, kOperators) : input.ConsumeRandomLengthString(10);
    const int param_count = input.ConsumeIntegralInRange(0, 3);
    for (int j = 0; j < param_count; ++j) {
      an::ParamValue value = consume_value(input, 0);
      // Values copy deeply, compare equal to their copies, and a moved-from
      // value is null.
      an::ParamValue copy = value;
      const bool comparable = !holds_nan(value);
      FUZZ_CHECK(!comparable || copy == value);
      an::ParamValue moved = std::move(copy);
      FUZZ_CHECK(!comparable || moved == value);
      FUZZ_CHECK(copy == an::ParamValue::null());
      setting.params.insert_or_assign(pick(input, kParams), std::move(moved));
    }
    settings.insert_or_assign(pick(input, kEntityTypes), std::move(setting));
  }
  const std::size_t text_size = input.ConsumeIntegralInRange<std::size_t>(0, 200);
  std::vector<an::DetectedSpan> spans(input.ConsumeIntegralInRange(0, 8));
  for (an::DetectedSpan& span : spans) {
    span.entity_type = pick(input, kEntityTypes);
    span.start = consume_offset(input, text_size);
    span.end = input.ConsumeBool() ? span.start + input.ConsumeIntegralInRange(0, 12)
                                   : consume_offset(input, text_size);
    span.score = input.ConsumeBool() ? std::numeric_limits<double>::quiet_NaN()
                                     : input.ConsumeFloatingPointInRange(-1.0, 2.0);
  }
  const std::string text = input.ConsumeBytesAsString(text_size);

  const an::Result<an::AnonymizeOutcome> outcome = engine().anonymize(text, spans, settings);
  if (!outcome.ok()) {
    FUZZ_CHECK(!outcome.error().message().empty());
    return 0;
  }
  const an::AnonymizeOutcome& out = outcome.value();
  FUZZ_CHECK(out.replacements.size() <= spans.size());
  const an::AnonymizedItem* later = nullptr;  // the item before in the list
  for (const an::AnonymizedItem& item : out.replacements) {
    // Each names its text in the output; by start descending; replacements
    // of non-empty spans never overlap (an empty one may touch another).
    FUZZ_CHECK(item.start <= item.end && item.end <= out.text.size());
    FUZZ_CHECK(out.text.compare(item.start, item.end - item.start, item.text) == 0);
    FUZZ_CHECK(item.score.has_value());
    if (later != nullptr) {
      FUZZ_CHECK(item.start <= later->start);
      if (item.start < item.end && later->start < later->end) FUZZ_CHECK(item.end <= later->start);
    }
    later = &item;
  }
  if (spans.empty()) FUZZ_CHECK(out.text == text);
  return 0;
}
