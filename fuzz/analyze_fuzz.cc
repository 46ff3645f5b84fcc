// The default engine's analyze() with arbitrary options on texts of up to
// 64 KB made from the input (long_text.h), against the plain path (every
// pattern over the whole text, whole-text tokens, every phone region
// tried), so that no shortcut of the engine changes a result. Checks the
// result's contract too: spans inside the text on character boundaries,
// ordered by start then end descending, no two overlapping, none below the
// threshold, none of an unrequested type, none the allow list drops. Some
// calls carry an interruption check that asks to stop on its Nth call:
// analyze() must then throw AnalysisInterrupted, having asked exactly N
// times, and the next call must answer as if nothing had happened.
//
// The plain path tries every region for each phone candidate, which takes
// seconds on a text with thousands of them. Where it would parse more than
// kPlainParses times, it is asked about every other type, and the phone
// numbers are checked against the text's candidates decided one by one
// (each decision as phone_fuzz checks it against trying every region).
//
// With MARADUNE_FUZZ_STATS set, prints at exit how many texts reached the
// paths only long texts reach, as measured on the texts and results.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "digit_windows.h"
#include "fuzz_check.h"
#include "long_text.h"
#include "maradune/analyzer/analyzer_engine.h"
#include "maradune/analyzer/unicode_case.h"
#include "maradune/base/utf8.h"
#include "phone_candidate.h"
#include "phone_regions.h"
#include "phone_windows.h"
#include "reference_engine.h"

namespace {

namespace an = maradune::analyzer;
namespace fz = maradune::fuzz;

// About a tenth of a second of the plain path's phone parses in this build.
constexpr std::size_t kPlainParses = 1500;
// How many decisions the phone recognizer remembers before it forgets them
// all.
constexpr std::size_t kPhoneMemo = 4096;
const std::string kPhoneType = "PHONE_NUMBER";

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

bool same(const an::Detection& a, const an::Detection& b) {
  return a.entity_type == b.entity_type && a.start == b.start && a.end == b.end &&
         std::memcmp(&a.score, &b.score, sizeof a.score) == 0;
}

void check_same(const std::vector<an::Detection>& got, const std::vector<an::Detection>& want) {
  FUZZ_CHECK(got.size() == want.size());
  for (std::size_t i = 0; i < got.size(); ++i) FUZZ_CHECK(same(got[i], want[i]));
}

// Checks that no two of `result` (ordered by start, then end descending)
// overlap, in one pass: a span overlaps an earlier one exactly when an
// earlier non-empty span that starts before it ends after its start, or,
// for two non-empty spans, when both start at the same offset.
void check_apart(const std::vector<an::Detection>& result) {
  std::size_t reach = 0;       // the furthest end of non-empty spans starting before `start`
  std::size_t same_start = 0;  // the furthest end of non-empty spans starting at `start`
  std::size_t start = SIZE_MAX;
  for (const an::Detection& d : result) {
    if (d.start != start) {
      reach = std::max(reach, same_start);
      same_start = 0;
      start = d.start;
    }
    FUZZ_CHECK(reach <= d.start);
    if (d.start < d.end) {
      FUZZ_CHECK(same_start == 0);
      same_start = d.end;
    }
  }
}

// The phone candidates of a text (valid UTF-8), each decided on its own
// with accepting_region(), and what the plain path pays for them.
struct PhoneCandidates {
  std::vector<an::Regex::Match> accepted;  // in text order
  std::size_t distinct = 0;
  // The parses of trying every region for each distinct candidate: up to
  // the accepting region, else all of them.
  std::size_t plain_parses = 0;
};

// The parses of trying every region in turn until `region` accepts, or
// of trying them all when none does.
std::size_t parses_until(const std::optional<std::string_view>& region) {
  const auto& regions = an::kPhoneRegions;
  if (!region) return regions.size();
  return static_cast<std::size_t>(std::find(regions.begin(), regions.end(), *region) - regions.begin()) + 1;
}

PhoneCandidates decide_phone_candidates(std::string_view text) {
  PhoneCandidates out;
  std::unordered_map<std::string_view, std::optional<std::string_view>> decided;
  an::phone_candidate_regex().for_each_match(text, [&](const an::Regex::Match& m) {
    const std::string_view candidate = text.substr(m.start, m.end - m.start);
    auto [entry, fresh] = decided.try_emplace(candidate);
    if (fresh) {
      entry->second = an::accepting_region(candidate, an::kPhoneRegions);
      out.plain_parses += parses_until(entry->second);
    }
    if (entry->second) out.accepted.push_back(m);
  });
  out.distinct = decided.size();
  return out;
}

// Checks the engine's phone numbers on their own (no other type requested,
// no caller's context words) against the candidates accepted one by one.
// A context word in the text may raise a score from 0.75 to 1.0.
void check_phone_numbers(const std::vector<an::Detection>& found, const PhoneCandidates& phones) {
  FUZZ_CHECK(found.size() == phones.accepted.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    FUZZ_CHECK(found[i].entity_type == kPhoneType);
    FUZZ_CHECK(found[i].start == phones.accepted[i].start && found[i].end == phones.accepted[i].end);
    FUZZ_CHECK(found[i].score == 0.75 || found[i].score == 1.0);
  }
}

// How often the texts reached what only long texts have.
struct Reach {
  bool enabled = std::getenv("MARADUNE_FUZZ_STATS") != nullptr;
  std::size_t texts = 0;
  std::size_t ill_formed = 0;         // not UTF-8: no detection
  std::size_t long_texts = 0;         // at least kLongBytes
  std::size_t straddling = 0;         // a detection across kLongBytes
  std::size_t merged_windows = 0;     // a phone window around two digit runs or more
  std::size_t phone_memo_resets = 0;  // more distinct candidates than the memo keeps
  std::size_t split = 0;              // phone numbers checked apart from the plain path
  std::size_t interrupted = 0;
  std::size_t asked_not_interrupted = 0;  // asked at least once, ran to its end

  void count(const std::string& text, const std::vector<an::Detection>& result,
             const std::optional<PhoneCandidates>& phones) {
    ++texts;
    if (text.size() >= fz::kLongBytes) ++long_texts;
    for (const an::Detection& d : result) {
      if (d.start < fz::kLongBytes && d.end > fz::kLongBytes) {
        ++straddling;
        break;
      }
    }
    if (phones && phones->distinct > kPhoneMemo) ++phone_memo_resets;
    if (maradune::base::check_utf8(text).has_value()) {
      ++ill_formed;
      return;
    }
    an::TextRanges runs;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] < '0' || text[i] > '9') continue;
      const std::size_t begin = i;
      while (i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') ++i;
      runs.emplace_back(begin, i + 1);
    }
    std::vector<an::Regex::Window> windows;
    an::phone_windows(text, runs, &windows);
    if (windows.size() < runs.size()) ++merged_windows;
  }

  ~Reach() {
    if (!enabled) return;
    std::fprintf(
        stderr,
        "reach: %zu texts, %zu not UTF-8, %zu long, %zu with a detection across byte %zu, %zu with merged "
        "digit windows, %zu with over %zu distinct phone candidates, %zu with phone numbers "
        "checked apart, %zu calls interrupted, %zu asked and not interrupted\n",
        texts, ill_formed, long_texts, straddling, fz::kLongBytes, merged_windows, phone_memo_resets,
        kPhoneMemo, split, interrupted, asked_not_interrupted);
  }
};

Reach reach;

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
  // At most 0: no interruption check.
  const int interrupt_at = input.ConsumeIntegralInRange(-4, 3);
  const fz::LongTextPlan plan = fz::consume_long_text_plan(input);
  const std::string text = fz::build_long_text(plan, input.ConsumeRemainingBytesAsString());
  const bool valid = !maradune::base::check_utf8(text).has_value();
  const std::vector<std::string>& requested = options.entities ? *options.entities : kSupported;

  std::vector<an::Detection> result;
  if (interrupt_at > 0) {
    int asked = 0;
    an::AnalyzeOptions interruptible = options;
    interruptible.interrupt_requested = [&asked, interrupt_at] { return ++asked == interrupt_at; };
    try {
      result = engine().analyze(text, language, interruptible);
      FUZZ_CHECK(asked < interrupt_at);
      if (asked > 0) ++reach.asked_not_interrupted;
    } catch (const an::AnalysisInterrupted&) {
      FUZZ_CHECK(asked == interrupt_at);
      ++reach.interrupted;
      result = engine().analyze(text, language, options);
    }
  } else {
    result = engine().analyze(text, language, options);
  }

  std::optional<PhoneCandidates> phones;
  if (valid && std::find(requested.begin(), requested.end(), kPhoneType) != requested.end()) {
    phones = decide_phone_candidates(text);
  }
  if (!phones || phones->plain_parses <= kPlainParses) {
    check_same(result, an::plain_analyze(reference(), text, language, options));
  } else {
    ++reach.split;
    an::AnalyzeOptions others = options;
    others.entities = requested;
    std::erase(*others.entities, kPhoneType);
    check_same(engine().analyze(text, language, others),
               an::plain_analyze(reference(), text, language, others));
    an::AnalyzeOptions phone_numbers;
    phone_numbers.entities = std::vector<std::string>{kPhoneType};
    check_phone_numbers(engine().analyze(text, language, phone_numbers), *phones);
    // Among the other types, the phone numbers can only lose spans.
    for (const an::Detection& d : result) {
      if (d.entity_type != kPhoneType) continue;
      const auto& accepted = phones->accepted;
      const auto at =
          std::lower_bound(accepted.begin(), accepted.end(), d.start,
                           [](const an::Regex::Match& m, std::size_t start) { return m.start < start; });
      FUZZ_CHECK(at != accepted.end() && at->start == d.start && at->end == d.end);
    }
  }
  if (reach.enabled) reach.count(text, result, phones);
  if (!valid) {
    FUZZ_CHECK(result.empty());
    return 0;
  }

  const double threshold = options.score_threshold.value_or(engine().default_score_threshold());
  const std::set<std::string> requested_set(requested.begin(), requested.end());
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
    FUZZ_CHECK(requested_set.count(d.entity_type) == 1);
    FUZZ_CHECK(allowed.count(an::unicode_lower(text.substr(d.start, d.end - d.start))) == 0);
    if (i > 0) {
      const an::Detection& p = result[i - 1];
      FUZZ_CHECK(p.start < d.start || (p.start == d.start && p.end >= d.end));
    }
  }
  check_apart(result);

  // Nothing of a call outlives it: the same call answers the same again.
  // Long texts get their second call from the interruption check.
  if (text.size() < fz::kLongBytes) check_same(engine().analyze(text, language, options), result);
  return 0;
}
