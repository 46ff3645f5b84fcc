// The anonymizing engine, two ways.
//
// On the spans the default analyzer finds in texts of up to 64 KB made
// from the input (long_text.h), with operator settings of every operator
// and parameter variant, by entity type and by default: the output must be
// the text with each span replaced by what its operator gives for that
// span alone, worked out here (the hash from base::sha256 and sha512, the
// surrogate from the operator itself; "encrypt" output must decrypt back to
// the span), and a refused setting must fail the call with the message of
// the first span, by start, that it refuses. Overlapping spans of lower
// score put among them must change nothing.
//
// On arbitrary spans (inside and outside the text, on and off character
// boundaries, NaN scores), operators and parameter values: the outcome's
// shape. And "encrypt" output under any key decrypts back to its input.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "crypto_operators.h"
#include "fuzz_check.h"
#include "long_text.h"
#include "maradune/analyzer/analyzer_engine.h"
#include "maradune/anonymizer/anonymizing_engine.h"
#include "maradune/base/hex.h"
#include "maradune/base/sha2.h"
#include "surrogate_operator.h"

namespace {

namespace an = maradune::anonymizer;

const an::AnonymizingEngine& engine() {
  static const an::AnonymizingEngine* const kEngine = new an::AnonymizingEngine();
  return *kEngine;
}

const maradune::analyzer::AnalyzerEngine& analyzer() {
  static const maradune::analyzer::AnalyzerEngine* const kAnalyzer = new maradune::analyzer::AnalyzerEngine();
  return *kAnalyzer;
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

const char* const kOperators[] = {"replace", "redact",  "mask",      "hash",    "keep",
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

void check_arbitrary_spans(FuzzedDataProvider& input) {
  an::OperatorSettingMap settings;
  const int setting_count = input.ConsumeIntegralInRange(0, 3);
  for (int i = 0; i < setting_count; ++i) {
    an::OperatorSetting setting;
    setting.operator_name =
        input.ConsumeBool() ? pick(input, kOperators) : input.ConsumeRandomLengthString(10);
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
    return;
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
}

// Texts that operator parameters take: masking characters (one character
// of one to four bytes, none, two, a letter with a combining mark), hash
// types, keys of 16, 24 and 32 bytes (one of them not ASCII) and of other
// lengths, replacement values.
const char* const kParamTexts[] = {"",
                                   "*",
                                   "#",
                                   "é",
                                   "€",
                                   "😀",
                                   "ab",
                                   "e\u0301",
                                   "sha256",
                                   "sha512",
                                   "SHA256",
                                   "sha-256",
                                   "0123456789abcdef",
                                   "0123456789abcdef01234567",
                                   "0123456789abcdef0123456789abcdef",
                                   "ключключ",
                                   "short key",
                                   "<REDACTED>",
                                   "true",
                                   "ENTITY"};

an::ParamValue consume_param(FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange(0, 6)) {
    case 0:
      return an::ParamValue::null();
    case 1:
      return an::ParamValue::boolean(input.ConsumeBool());
    case 2:
      return an::ParamValue::unsigned_number(input.ConsumeBool()
                                                 ? input.ConsumeIntegralInRange<std::uint64_t>(0, 40)
                                                 : input.ConsumeIntegral<std::uint64_t>());
    case 3:
      return an::ParamValue::signed_number(input.ConsumeIntegralInRange<std::int64_t>(-3, 40));
    case 4:
      return an::ParamValue::float_number(input.ConsumeFloatingPointInRange(-2.0, 40.0));
    default:
      return an::ParamValue::string(pick(input, kParamTexts));
  }
}

// Each operator's own parameter with a text it takes, so that settings
// that work are common.
struct OwnParam {
  const char* op;
  const char* name;
  const char* text;
};
const OwnParam kOwnParams[] = {
    {"replace", "new_value", "<REDACTED>"}, {"mask", "masking_char", "€"},
    {"mask", "masking_char", "#"},          {"hash", "hash_type", "sha512"},
    {"encrypt", "key", "0123456789abcdef"}, {"encrypt", "key", "0123456789abcdef01234567"},
    {"encrypt", "key", "ключключ"},
};

an::OperatorSetting consume_setting(FuzzedDataProvider& input) {
  an::OperatorSetting setting;
  setting.operator_name = pick(input, kOperators);
  std::vector<const OwnParam*> own;
  for (const OwnParam& p : kOwnParams) {
    if (setting.operator_name == p.op) own.push_back(&p);
  }
  if (!own.empty() && input.ConsumeBool()) {
    const OwnParam& p = *own[input.ConsumeIntegralInRange<std::size_t>(0, own.size() - 1)];
    setting.params.emplace(p.name, an::ParamValue::string(p.text));
  }
  const int count = input.ConsumeIntegralInRange(0, 3);
  for (int i = 0; i < count; ++i) setting.params.insert_or_assign(pick(input, kParams), consume_param(input));
  return setting;
}

const an::ParamValue* param(const an::ParamMap& params, const char* name) {
  const auto found = params.find(name);
  return found == params.end() ? nullptr : &found->second;
}

const std::string* text_param(const an::ParamMap& params, const char* name) {
  const an::ParamValue* value = param(params, name);
  return value == nullptr ? nullptr : value->as_string();
}

// The characters of `text` (valid UTF-8), each as its bytes.
std::vector<std::string_view> characters(std::string_view text) {
  std::vector<std::string_view> out;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t end = i + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    out.push_back(text.substr(i, end - i));
    i = end;
  }
  return out;
}

// What one span must become: a text, a ciphertext that decrypts back to the
// span, or the error that ends the call.
struct Replacement {
  std::string error;                       // not empty: the call fails with this message
  std::string text;                        // the replacement, or what the ciphertext holds
  std::optional<std::string> sealed_with;  // the key of a ciphertext
};

Replacement refused(std::string message) { return {std::move(message), {}, {}}; }
Replacement made(std::string text) { return {{}, std::move(text), {}}; }

Replacement mask(std::string_view span, const an::ParamMap& params) {
  const std::string* with = text_param(params, "masking_char");
  if (with != nullptr && characters(*with).size() != 1) {
    return refused("masking_char must be exactly one character");
  }
  const std::vector<std::string_view> chars = characters(span);
  std::uint64_t count = chars.size();
  if (const an::ParamValue* v = param(params, "chars_to_mask");
      v != nullptr && v->tag() == an::ParamValue::Tag::kNumber) {
    if (v->number_kind() == an::ParamValue::NumberKind::kSigned) {
      if (v->signed_value() < 0) return refused("chars_to_mask must be non-negative");
      count = std::min<std::uint64_t>(count, static_cast<std::uint64_t>(v->signed_value()));
    } else if (v->number_kind() == an::ParamValue::NumberKind::kUnsigned &&
               v->unsigned_value() <= static_cast<std::uint64_t>(INT64_MAX)) {
      count = std::min(count, v->unsigned_value());
    }
  }
  const an::ParamValue* from_end = param(params, "from_end");
  const bool backwards = from_end != nullptr && from_end->as_bool() != nullptr && *from_end->as_bool();
  const std::string_view by = with != nullptr && !with->empty() ? characters(*with).front() : "*";
  Replacement out;
  const std::size_t first = backwards ? chars.size() - count : 0;
  for (std::size_t i = 0; i < chars.size(); ++i)
    out.text.append(i >= first && i < first + count ? by : chars[i]);
  return out;
}

Replacement hash(std::string_view span, const an::ParamMap& params) {
  const std::string* type = text_param(params, "hash_type");
  if (type != nullptr && *type != "sha256" && *type != "sha512") {
    return refused("hash_type must be one of: sha256, sha512");
  }
  const auto digest =
      type != nullptr && *type == "sha512" ? maradune::base::sha512(span) : maradune::base::sha256(span);
  FUZZ_CHECK(digest.has_value());
  return made(maradune::base::lower_hex(*digest));
}

// What `setting` makes of the span `span` of type `entity_type`.
Replacement replacement(const an::OperatorSetting& setting, std::string_view span,
                        const std::string& entity_type) {
  // The operator sees the span's type, whatever the setting holds there.
  an::ParamMap params = setting.params;
  params.insert_or_assign("entity_type", an::ParamValue::string(entity_type));
  const std::string& name = setting.operator_name;
  if (name == "replace") {
    const std::string* value = text_param(params, "new_value");
    return made(value != nullptr && !value->empty() ? *value : "<" + entity_type + ">");
  }
  if (name == "redact") return made("");
  if (name == "keep") return made(std::string(span));
  if (name == "mask") return mask(span, params);
  if (name == "hash") return hash(span, params);
  if (name == "surrogate") {
    const an::Result<std::string> fake = an::apply_surrogate(span, params);
    FUZZ_CHECK(fake.ok());
    return made(fake.value());
  }
  if (name == "encrypt") {
    const std::string* key = text_param(params, "key");
    if (key == nullptr) return refused("`key` is required");
    if (key->size() != 16 && key->size() != 24 && key->size() != 32) {
      return refused("`key` must be 16, 24 or 32 bytes long");
    }
    return {{}, std::string(span), *key};
  }
  return refused("unknown anonymize operator `" + name + "`");
}

// The length of the Base64 text of a 16-byte vector and the padded
// ciphertext of `plain_bytes` bytes.
std::size_t sealed_length(std::size_t plain_bytes) {
  const std::size_t raw = 16 + (plain_bytes / 16 + 1) * 16;
  return (raw + 2) / 3 * 4;
}

bool same_score(std::optional<double> a, double b) {
  return a.has_value() && std::memcmp(&*a, &b, sizeof b) == 0;
}

// How often the spliced texts held spans, and how their calls ended.
struct Reach {
  bool enabled = std::getenv("MARADUNE_FUZZ_STATS") != nullptr;
  std::size_t texts = 0;
  std::size_t long_texts = 0;
  std::size_t with_spans = 0;
  std::size_t refused = 0;
  std::size_t spans = 0;   // replaced and checked
  std::size_t sealed = 0;  // of which decrypted back

  ~Reach() {
    if (!enabled) return;
    std::fprintf(stderr,
                 "reach: %zu spliced texts, %zu long, %zu with spans, %zu calls refused, %zu spans "
                 "replaced and checked, %zu of them decrypted back\n",
                 texts, long_texts, with_spans, refused, spans, sealed);
  }
};

Reach reach;

void check_splice(FuzzedDataProvider& input) {
  static const std::vector<std::string> kTypes = analyzer().supported_entities("en");
  an::OperatorSettingMap settings;
  if (input.ConsumeIntegralInRange(0, 3) != 0) settings.emplace("DEFAULT", consume_setting(input));
  const int typed = input.ConsumeIntegralInRange(0, 3);
  for (int i = 0; i < typed; ++i) {
    settings.insert_or_assign(kTypes[input.ConsumeIntegralInRange<std::size_t>(0, kTypes.size() - 1)],
                              consume_setting(input));
  }
  const bool shadows = input.ConsumeBool();
  const int order = input.ConsumeIntegralInRange(0, 2);
  const maradune::fuzz::LongTextPlan plan = maradune::fuzz::consume_long_text_plan(input);
  const std::string text = maradune::fuzz::build_long_text(plan, input.ConsumeRemainingBytesAsString());

  const std::vector<maradune::analyzer::Detection> found = analyzer().analyze(text, "en", {});
  std::vector<an::DetectedSpan> spans;
  for (const auto& d : found) {
    spans.push_back({d.entity_type, d.start, d.end, d.score});
    // A weaker span over the same bytes: it must be dropped.
    if (shadows) spans.push_back({"SHADOW", d.start, d.end, std::nextafter(d.score, -1.0)});
  }
  // The engine orders spans itself.
  if (order == 1) std::reverse(spans.begin(), spans.end());
  if (order == 2)
    std::rotate(spans.begin(), spans.begin() + static_cast<std::ptrdiff_t>(spans.size() / 2), spans.end());

  // What each detection becomes, by start, and by which operator; the
  // first refusal ends the call.
  std::vector<Replacement> expected;
  std::vector<const std::string*> operators;
  for (const auto& d : found) {
    auto setting = settings.find(d.entity_type);
    if (setting == settings.end()) setting = settings.find("DEFAULT");
    static const an::OperatorSetting kFallback{"replace", {}};
    const an::OperatorSetting& chosen = setting == settings.end() ? kFallback : setting->second;
    expected.push_back(
        replacement(chosen, std::string_view(text).substr(d.start, d.end - d.start), d.entity_type));
    operators.push_back(&chosen.operator_name);
    if (!expected.back().error.empty()) break;
  }

  const an::Result<an::AnonymizeOutcome> outcome = engine().anonymize(text, spans, settings);
  ++reach.texts;
  if (text.size() >= maradune::fuzz::kLongBytes) ++reach.long_texts;
  if (!found.empty()) ++reach.with_spans;
  if (!expected.empty() && !expected.back().error.empty()) {
    FUZZ_CHECK(!outcome.ok() && outcome.error().message() == expected.back().error);
    ++reach.refused;
    return;
  }
  FUZZ_CHECK(outcome.ok());
  const an::AnonymizeOutcome& out = outcome.value();
  FUZZ_CHECK(out.replacements.size() == found.size());
  // Walks the output along the text: the gaps unchanged, each span's
  // replacement in its place. Its item names it; the items are listed by
  // start descending, those of equal start (after an empty replacement)
  // in text order.
  std::vector<an::AnonymizedItem> items;
  std::size_t from = 0;
  std::size_t at = 0;
  for (std::size_t i = 0; i < found.size(); ++i) {
    const auto& d = found[i];
    const std::size_t gap = d.start - from;
    FUZZ_CHECK(out.text.compare(at, gap, text, from, gap) == 0);
    at += gap;
    const Replacement& want = expected[i];
    const std::size_t length = want.sealed_with ? sealed_length(d.end - d.start) : want.text.size();
    FUZZ_CHECK(at + length <= out.text.size());
    const std::string_view got = std::string_view(out.text).substr(at, length);
    if (want.sealed_with) {
      an::ParamMap key;
      key.emplace("key", an::ParamValue::string(*want.sealed_with));
      const an::Result<std::string> opened = an::apply_decrypt(got, key);
      FUZZ_CHECK(opened.ok() && opened.value() == want.text);
      ++reach.sealed;
    } else {
      FUZZ_CHECK(got == want.text);
    }
    items.push_back({d.score, d.entity_type, std::string(got), *operators[i], at, at + length});
    ++reach.spans;
    at += length;
    from = d.end;
  }
  FUZZ_CHECK(out.text.compare(at, std::string::npos, text, from, std::string::npos) == 0);
  FUZZ_CHECK(out.text.size() - at == text.size() - from);
  std::stable_sort(items.begin(), items.end(), [](const an::AnonymizedItem& a, const an::AnonymizedItem& b) {
    return a.start > b.start;
  });
  for (std::size_t i = 0; i < items.size(); ++i) {
    const an::AnonymizedItem& item = out.replacements[i];
    FUZZ_CHECK(item.start == items[i].start && item.end == items[i].end && item.text == items[i].text);
    FUZZ_CHECK(item.entity_type == items[i].entity_type && item.operator_name == items[i].operator_name);
    FUZZ_CHECK(same_score(item.score, *items[i].score));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  switch (input.ConsumeIntegralInRange(0, 7)) {
    case 0:
      check_round_trip(input);
      break;
    case 1:
    case 2:
      check_arbitrary_spans(input);
      break;
    default:
      check_splice(input);
      break;
  }
  return 0;
}
