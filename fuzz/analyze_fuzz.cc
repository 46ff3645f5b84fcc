// The default engine's analyze() on arbitrary bytes with arbitrary options.
// Checks the result's contract: spans inside the text on character
// boundaries, ordered by start then end descending, no two overlapping,
// none below the threshold, none of an unrequested type, none the allow
// list drops, the same answer twice, and the answer of the plain path
// (every pattern over the whole text, whole-text tokens, every phone
// region tried), so that no shortcut of the engine changes a result.

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "maradune/analyzer/analyzer_engine.h"
#include "maradune/analyzer/unicode_case.h"
#include "maradune/base/utf8.h"
#include "reference_engine.h"

namespace {

namespace an = maradune::analyzer;

const an::AnalyzerEngine& engine() {
  static const an::AnalyzerEngine* const kEngine = new an::AnalyzerEngine();
  return *kEngine;
}

const an::AnalyzerEngine& reference() {
  static const an::AnalyzerEngine* const kReference = an::reference_engine().release();
  return *kReference;
}

double pick_threshold(FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange(0, 5)) {
    case 0:
      return std::numeric_limits<double>::quiet_NaN();
    case 1:
      return -std::numeric_limits<double>::infinity();
    case 2:
      return input.ConsumeFloatingPoint<double>();
    default:
      return input.ConsumeFloatingPointInRange(0.0, 1.0);
  }
}

std::vector<std::string> consume_words(FuzzedDataProvider& input, int most) {
  std::vector<std::string> words(input.ConsumeIntegralInRange(0, most));
  for (std::string& word : words) word = input.ConsumeRandomLengthString(24);
  return words;
}

bool overlaps(const an::Detection& k, const an::Detection& d) {
  if (k.start == k.end) return d.start < k.start && k.start < d.end;
  if (d.start == d.end) return k.start < d.start && d.start < k.end;
  return k.start < d.end && d.start < k.end;
}

bool same(const an::Detection& a, const an::Detection& b) {
  return a.entity_type == b.entity_type && a.start == b.start && a.end == b.end &&
         std::memcmp(&a.score, &b.score, sizeof a.score) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  static const std::vector<std::string> kLanguages = {"en", "de", "", "EN", "*"};
  static const std::vector<std::string> kSupported = engine().supported_entities("en");

  an::AnalyzeOptions options;
  std::string language = kLanguages[input.ConsumeIntegralInRange<std::size_t>(0, kLanguages.size() - 1)];
  if (input.ConsumeBool()) options.score_threshold = pick_threshold(input);
  if (input.ConsumeBool()) {
    std::vector<std::string> entities;
    const int count = input.ConsumeIntegralInRange(0, 4);
    for (int i = 0; i < count; ++i) {
      entities.push_back(input.ConsumeBool()
                             ? kSupported[input.ConsumeIntegralInRange<std::size_t>(0, kSupported.size() - 1)]
                             : input.ConsumeRandomLengthString(12));
    }
    options.entities = std::move(entities);
  }
  options.allow_list_mode = input.ConsumeBool() ? an::AllowListMode::kRegex : an::AllowListMode::kExact;
  options.allow_list = consume_words(input, 3);
  options.context = consume_words(input, 6);
  const std::string text = input.ConsumeRemainingBytesAsString();

  const std::vector<an::Detection> result = engine().analyze(text, language, options);
  const std::vector<an::Detection> plain = an::plain_analyze(reference(), text, language, options);
  FUZZ_CHECK(plain.size() == result.size());
  for (std::size_t i = 0; i < result.size(); ++i) FUZZ_CHECK(same(plain[i], result[i]));
  if (maradune::base::check_utf8(text).has_value()) {
    FUZZ_CHECK(result.empty());
    return 0;
  }

  const double threshold = options.score_threshold.value_or(engine().default_score_threshold());
  std::set<std::string> requested(kSupported.begin(), kSupported.end());
  if (options.entities) requested = std::set<std::string>(options.entities->begin(), options.entities->end());
  std::set<std::string> allowed;
  if (options.allow_list_mode == an::AllowListMode::kExact) {
    for (const std::string& entry : options.allow_list) allowed.insert(an::unicode_lower(entry));
  }

  for (std::size_t i = 0; i < result.size(); ++i) {
    const an::Detection& d = result[i];
    FUZZ_CHECK(d.start <= d.end && d.end <= text.size());
    FUZZ_CHECK(maradune::base::is_char_boundary(text, d.start));
    FUZZ_CHECK(maradune::base::is_char_boundary(text, d.end));
    FUZZ_CHECK(d.score >= threshold);
    FUZZ_CHECK(d.score >= 0.0 && d.score <= 1.0);
    FUZZ_CHECK(requested.count(d.entity_type) == 1);
    FUZZ_CHECK(allowed.count(an::unicode_lower(text.substr(d.start, d.end - d.start))) == 0);
    if (i > 0) {
      const an::Detection& p = result[i - 1];
      FUZZ_CHECK(p.start < d.start || (p.start == d.start && p.end >= d.end));
    }
    // Results are short for inputs of fuzzing size, so all pairs it is.
    for (std::size_t j = 0; j < i; ++j) FUZZ_CHECK(!overlaps(result[j], d));
  }

  const std::vector<an::Detection> again = engine().analyze(text, language, options);
  FUZZ_CHECK(again.size() == result.size());
  for (std::size_t i = 0; i < result.size(); ++i) FUZZ_CHECK(same(again[i], result[i]));
  return 0;
}
