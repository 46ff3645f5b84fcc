#include "phone_recognizer.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <unordered_map>

#include "interruption.h"
#include "maradune/base/contains.h"
#include "pattern_prefilter.h"
#include "phone_candidate.h"
#include "phone_regions.h"
#include "phone_windows.h"
#include "regex.h"

namespace maradune::analyzer {
namespace {

constexpr std::array<std::string_view, 7> kContextWords = {
    "phone", "number", "telephone", "cell", "mobile", "call", "tel",
};

constexpr double kScore = 0.75;
// What a candidate search needs, learnt from the pattern with the others'.
const PatternNeeds& candidate_needs() {
  static const PatternNeeds* const needs =
      new PatternNeeds(PatternPrefilter::built_in().needs(kPhoneCandidatePattern));
  return *needs;
}
constexpr std::string_view kName = "PhoneRecognizer";
constexpr std::string_view kEntityType = "PHONE_NUMBER";

// What phone detections share instead of copying: built once per process
// from the constants above and never destroyed, so detections may outlive
// every recognizer.
struct PhoneLabels {
  SharedString entity_type = std::string(kEntityType);
  SharedString name = std::string(kName);
  Shared<std::vector<std::string>> context =
      std::vector<std::string>(kContextWords.begin(), kContextWords.end());
  std::array<Shared<MatchExplanation>, kPhoneRegions.size()> explanations;  // in region order

  MatchExplanation explanation(std::string_view region) const {
    MatchExplanation e;
    e.recognizer_name = name;
    e.note = "validated as a " + std::string(region) + " phone number";
    e.raw_score = kScore;
    e.score = kScore;
    e.validation = CheckOutcome::kValid;
    return e;
  }

  PhoneLabels() {
    for (size_t i = 0; i < kPhoneRegions.size(); ++i) {
      explanations[i] = explanation(kPhoneRegions[i]);
    }
  }

  Shared<MatchExplanation> for_region(std::string_view region) const {
    const auto* it = std::find(kPhoneRegions.begin(), kPhoneRegions.end(), region);
    if (it == kPhoneRegions.end()) return explanation(region);
    return explanations[static_cast<size_t>(it - kPhoneRegions.begin())];
  }
};

const PhoneLabels& phone_labels() {
  static const PhoneLabels* const labels = new PhoneLabels;
  return *labels;
}

}  // namespace

std::vector<std::size_t> digit_groups(std::string_view text) {
  // Bytes stand in for code points: no byte of a multi-byte character is an
  // ASCII digit, so every such character ends a run just once.
  std::vector<std::size_t> groups;
  std::size_t run = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      ++run;
    } else if (run != 0) {
      groups.push_back(run);
      run = 0;
    }
  }
  if (run != 0) groups.push_back(run);
  return groups;
}

PhoneRecognizer::PhoneRecognizer()
    : BuiltinRecognizer(std::string(kName)),
      entity_type_(kEntityType),
      context_(kContextWords.begin(), kContextWords.end()),
      score_(kScore) {}

std::vector<Detection> PhoneRecognizer::analyze(std::string_view text,
                                                const std::vector<std::string>& entities,
                                                const NlpOutput* /*nlp*/) const {
  if (!base::contains(entities, entity_type_)) return {};
  return find(text, nullptr);
}

std::vector<PatternNeeds> PhoneRecognizer::searches() const {
  return {candidate_needs()};
}

std::vector<Detection> PhoneRecognizer::analyze_planned(std::string_view text,
                                                        const std::vector<std::string>& entities,
                                                        const NlpOutput* /*nlp*/,
                                                        SearchPlan& plan) const {
  if (!base::contains(entities, entity_type_)) return {};
  if (plan.scope(candidate_needs()) == SearchPlan::Scope::kSkip) return {};
  return analyze_around_digits(text, plan.digits());
}

std::vector<Detection> PhoneRecognizer::analyze_around_digits(std::string_view text,
                                                              const TextRanges& digits) const {
  std::vector<Regex::Window> windows;
  phone_windows(text, digits, &windows);
  return find(text, &windows);
}

std::vector<Detection> PhoneRecognizer::find(std::string_view text,
                                             const std::vector<Regex::Window>* windows) const {
  std::vector<Detection> detections;
  // Texts repeat numbers and dates; a decision is remembered for the rest
  // of this call only, so nothing read from the text outlives it, and only
  // the last few thousand, so that memory does not grow with the text.
  constexpr size_t kMaxDecided = 4096;
  std::unordered_map<std::string_view, std::optional<std::string_view>> decided;
  // Candidates are visited as they are found: on numeric text they are
  // about as many as its numbers, too many to hold at once.
  auto decide = [&](const Regex::Match& match) {
    interruption_point();
    const std::string_view candidate = text.substr(match.start, match.end - match.start);
    if (decided.size() == kMaxDecided) decided.clear();
    auto [entry, fresh] = decided.try_emplace(candidate);
    if (fresh) {
      entry->second = windows != nullptr ? accepting_region(candidate, kPhoneRegions)
                                         : accepting_region_by_parsing(candidate, kPhoneRegions);
    }
    const std::optional<std::string_view> region = entry->second;
    if (!region) return;

    const PhoneLabels& labels = phone_labels();
    Detection detection;
    detection.entity_type = labels.entity_type;
    detection.context = labels.context;
    detection.explanation = labels.for_region(*region);
    detection.start = match.start;
    detection.end = match.end;
    detection.score = score_;
    detections.push_back(std::move(detection));
  };
  if (windows != nullptr) {
    phone_candidate_regex().for_each_match_in(text, *windows, decide);
  } else {
    phone_candidate_regex().for_each_match(text, decide);
  }
  return detections;
}

}  // namespace maradune::analyzer
