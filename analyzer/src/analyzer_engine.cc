#include "maradune/analyzer/analyzer_engine.h"

#include <algorithm>
#include <cstdint>
#include <typeinfo>
#include <unordered_set>
#include <utility>

#include "context.h"
#include "default_nlp_engine.h"
#include "found_detections.h"
#include "interruption.h"
#include "maradune/analyzer/internal_fault.h"
#include "maradune/analyzer/unicode_case.h"
#include "maradune/base/contains.h"
#include "maradune/base/overlap_filter.h"
#include "maradune/base/span_ranking.h"
#include "maradune/base/stable_merge_sort.h"
#include "maradune/base/utf8.h"
#include "ner_recognizer.h"
#include "pattern_prefilter.h"
#include "pattern_recognizer.h"
#include "phone_recognizer.h"
#include "regex.h"
#include "selected_patterns.h"

namespace maradune::analyzer {
namespace {

// Whether a detection's span can be cut out of the text: lent recognizers
// are not bound to report well-formed spans, and a span that is not is
// dropped rather than read out of range.
bool well_formed(std::string_view text, const Detection& d) {
  return d.start <= d.end && d.end <= text.size() && base::is_char_boundary(text, d.start) &&
         base::is_char_boundary(text, d.end);
}

bool serves(const Recognizer& r, std::string_view language) {
  return r.language() == language || r.applies_to_all_languages();
}

// Whether a recognizer that runs might read the stage's tokens: any lent
// one, and any in the registry other than the built-in kinds, which read at
// most the stage's entities.
bool reads_tokens(const std::vector<std::unique_ptr<Recognizer>>& recognizers,
                  const AnalyzeOptions& options, std::string_view language) {
  if (!options.extra_recognizers.empty()) return true;
  return std::any_of(recognizers.begin(), recognizers.end(), [&](const auto& r) {
    const std::type_info& kind = typeid(*r);
    return kind != typeid(PatternRecognizer) && kind != typeid(PhoneRecognizer) &&
           kind != typeid(NerRecognizer) && serves(*r, language);
  });
}

std::string_view span_text(std::string_view text, const Detection& d) {
  return text.substr(d.start, d.end - d.start);
}

void apply_allow_list(std::string_view text, const AnalyzeOptions& options,
                      std::vector<Detection*>& detections) {
  if (options.allow_list.empty()) return;
  if (options.allow_list_mode == AllowListMode::kExact) {
    std::unordered_set<std::string> allowed;
    for (const std::string& entry : options.allow_list) allowed.insert(unicode_lower(entry));
    std::erase_if(detections, [&](const Detection* d) {
      return allowed.count(unicode_lower(span_text(text, *d))) > 0;
    });
    return;
  }
  // An entry that does not compile (or is too large to) is skipped without
  // a word. Entries are the caller's: compiled for this call alone.
  std::vector<Regex> entries;
  for (const std::string& entry : options.allow_list) {
    Regex re = Regex::for_call(entry);
    if (re.ok()) entries.push_back(std::move(re));
  }
  std::erase_if(detections, [&](const Detection* d) {
    std::string_view slice = span_text(text, *d);
    for (const Regex& re : entries) {
      std::optional<Regex::Match> m = re.find(slice);
      if (m && m->start == 0 && m->end == slice.size()) return true;
    }
    return false;
  });
}

// Ranks `detections` best first, drops each that overlaps one ranked
// before it and kept, and orders the rest by position. Works on pointers:
// sorting the detections themselves would hold a second copy of them.
void select_and_order(std::vector<Detection*>& detections) {
  base::stable_merge_sort(detections, [](const Detection* a, const Detection* b) {
    return base::ranks_before(*a, *b);
  });
  {
    std::vector<std::uint64_t> starts;
    starts.reserve(detections.size());
    for (const Detection* d : detections) starts.push_back(d->start);
    base::OverlapFilter filter(std::move(starts));
    std::size_t kept = 0;
    for (Detection* d : detections) {
      if (filter.offer(d->start, d->end)) detections[kept++] = d;
    }
    detections.resize(kept);
  }
  base::stable_merge_sort(detections, [](const Detection* a, const Detection* b) {
    if (a->start != b->start) return a->start < b->start;
    return a->end > b->end;
  });
}

// Sorted by bytes (std::string compares as unsigned char, shorter prefix
// first), without duplicates.
void sort_unique(std::vector<std::string>& types) {
  std::sort(types.begin(), types.end());
  types.erase(std::unique(types.begin(), types.end()), types.end());
}

}  // namespace

// The registry as analyze() sees it on every call, learnt once.
struct AnalyzerEngine::Plan {
  struct Member {
    const Recognizer* recognizer = nullptr;
    std::vector<std::string> entities;  // its supported_entities()
    std::string language;
    bool all_languages = false;
    // Set when the member is exactly a PatternRecognizer: its patterns'
    // prefilter slots (-1: always searched).
    const PatternRecognizer* patterns = nullptr;
    std::vector<int> slots;
    std::vector<DigitReach> reaches;  // per pattern, as DigitBounds holds them
    // Set when the member is exactly a PhoneRecognizer, which may search
    // around the digits the prefilter finds.
    const PhoneRecognizer* phone = nullptr;
  };

  explicit Plan(const std::vector<std::unique_ptr<Recognizer>>& registry);

  std::vector<Member> members;
  // When every member applies to all languages, supported_entities() is
  // the same list whatever the language.
  bool any_language = true;
  std::vector<std::string> supported;
  bool prefiltered = false;  // some member has a slot
  // (type, member index) for every type of every member, sorted by type.
  std::vector<std::pair<std::string_view, size_t>> members_by_type;
};

AnalyzerEngine::Plan::Plan(const std::vector<std::unique_ptr<Recognizer>>& registry) {
  const PatternPrefilter& prefilter = PatternPrefilter::built_in();
  members.reserve(registry.size());
  for (const auto& r : registry) {
    const Recognizer& recognizer = *r;
    Member& m = members.emplace_back();
    m.recognizer = &recognizer;
    m.entities = recognizer.supported_entities();
    m.language = recognizer.language();
    m.all_languages = recognizer.applies_to_all_languages();
    any_language = any_language && m.all_languages;
    if (m.all_languages) supported.insert(supported.end(), m.entities.begin(), m.entities.end());
    // A subclass may search differently; only the class itself is known
    // to search exactly its patterns.
    if (typeid(recognizer) == typeid(PhoneRecognizer)) {
      m.phone = static_cast<const PhoneRecognizer*>(&recognizer);
    }
    if (typeid(recognizer) != typeid(PatternRecognizer)) continue;
    m.patterns = static_cast<const PatternRecognizer*>(&recognizer);
    for (const Pattern& p : m.patterns->patterns()) {
      m.slots.push_back(prefilter.slot(p.regex().pattern()));
      m.reaches.push_back(prefilter.digit_reach(m.slots.back()));
      prefiltered = prefiltered || m.slots.back() >= 0;
    }
  }
  sort_unique(supported);
  for (size_t i = 0; i < members.size(); ++i) {
    for (const std::string& type : members[i].entities) members_by_type.emplace_back(type, i);
  }
  std::sort(members_by_type.begin(), members_by_type.end());
}

AnalyzerEngine::AnalyzerEngine(std::vector<std::unique_ptr<Recognizer>> recognizers,
                               std::map<std::string, std::unique_ptr<NlpEngine>> nlp_engines)
    : recognizers_(std::move(recognizers)) {
  for (auto& [language, stage] : nlp_engines) nlp_engines_.emplace(language, std::move(stage));
  plan_ = std::make_unique<const Plan>(recognizers_);
}

AnalyzerEngine::~AnalyzerEngine() = default;
AnalyzerEngine::AnalyzerEngine(AnalyzerEngine&&) noexcept = default;
AnalyzerEngine& AnalyzerEngine::operator=(AnalyzerEngine&&) noexcept = default;

std::vector<std::string> AnalyzerEngine::supported_entities(std::string_view language) const {
  if (shortcuts_ && plan_ != nullptr && plan_->any_language) return plan_->supported;
  std::vector<std::string> types;
  for (const auto& r : recognizers_) {
    if (!serves(*r, language)) continue;
    for (std::string& type : r->supported_entities()) types.push_back(std::move(type));
  }
  sort_unique(types);
  return types;
}

std::vector<Detection> AnalyzerEngine::analyze(std::string_view text, std::string_view language,
                                               const AnalyzeOptions& options) const {
  const Plan* learnt = shortcuts_ ? plan_.get() : nullptr;

  // The types to look for.
  std::vector<std::string> supported;
  const std::vector<std::string>* requested = options.entities ? &*options.entities : &supported;
  if (learnt != nullptr && learnt->any_language && options.extra_recognizers.empty()) {
    if (!options.entities) requested = &learnt->supported;
  } else {
    supported = supported_entities(language);
    for (const Recognizer* lent : options.extra_recognizers) {
      for (std::string& type : lent->supported_entities()) {
        if (!base::contains(supported, type)) supported.push_back(std::move(type));
      }
    }
  }

  // The language-processing stage, run once. Its tokens serve only the
  // context step when no recognizer can read them; for the built-in stage
  // that step then reads just the text before each detection.
  auto stage = nlp_engines_.find(language);
  if (stage == nlp_engines_.end()) stage = nlp_engines_.find(std::string_view("*"));
  if (stage == nlp_engines_.end()) throw InternalFault("a default NLP engine is always present");
  if (base::check_utf8(text).has_value()) return {};
  // Recognizers and stages poll between (and inside) their loops.
  const InterruptionScope interruption(options.interrupt_requested);
  const bool scan_for_context = typeid(*stage->second) == typeid(DefaultNlpEngine) &&
                                context_fits_text_scan(context_) &&
                                !ScopedWholeTextTokens::active() &&
                                !reads_tokens(recognizers_, options, language);
  NlpOutput nlp;
  if (scan_for_context) {
    nlp.language = std::string(language);  // the built-in stage reports nothing else
  } else {
    nlp = stage->second->process(text, language);
  }

  // Run the registry, then the lent recognizers, on the types each of
  // them supports among those requested.
  FoundDetections found;
  auto keep = [&](std::vector<Detection> list) {
    interruption_point();  // between recognizers
    std::erase_if(list, [&](const Detection& d) { return !well_formed(text, d); });
    found.add(std::move(list));
  };
  auto run = [&](const Recognizer& r, const std::vector<std::string>& types) {
    std::vector<std::string> names;
    for (const std::string& type : types) {
      if (base::contains(*requested, type)) names.push_back(type);
    }
    if (!names.empty()) keep(r.analyze(text, names, &nlp));
  };
  if (learnt != nullptr) {
    // Without a list of types asked for, every type of a member that
    // serves the language is requested; with one, the members asked for
    // are found through the learnt index rather than by comparing lists.
    std::vector<bool> asked;
    if (options.entities) {
      asked.assign(learnt->members.size(), false);
      for (const std::string& type : *options.entities) {
        auto it = std::lower_bound(learnt->members_by_type.begin(), learnt->members_by_type.end(),
                                   std::pair<std::string_view, size_t>(type, 0));
        for (; it != learnt->members_by_type.end() && it->first == type; ++it) asked[it->second] = true;
      }
    }
    std::vector<bool> flags;
    TextRanges digits;
    PatternPrefilter::DigitHits hits;
    bool flagged = false;
    auto flag = [&] {
      if (!flagged) PatternPrefilter::built_in().flag(text, &flags, &digits, &hits);
      flagged = true;
    };
    for (size_t k = 0; k < learnt->members.size(); ++k) {
      const Plan::Member& m = learnt->members[k];
      if (m.language != language && !m.all_languages) continue;
      if (options.entities && !asked[k]) continue;
      // Once the prefilter has run for the pattern members, the digits it
      // found tell the phone recognizer where to look; its pass is not
      // worth running for that alone. A member that gets this far has its
      // one type requested.
      if (m.phone != nullptr && flagged) {
        keep(m.phone->analyze_around_digits(text, digits));
        continue;
      }
      if (m.patterns == nullptr) {
        if (options.entities) {
          run(*m.recognizer, m.entities);
        } else if (!m.entities.empty()) {
          keep(m.recognizer->analyze(text, m.entities, &nlp));
        }
        continue;
      }
      if (learnt->prefiltered) flag();
      // Patterns the prefilter rules out are not searched; when that
      // leaves nothing to search the call would find nothing.
      std::uint64_t selected = kAllPatterns;
      bool any = !m.patterns->word_list().empty();
      for (size_t i = 0; i < m.slots.size(); ++i) {
        if (i >= 64 || m.slots[i] < 0 || flags[static_cast<size_t>(m.slots[i])]) {
          any = true;
        } else {
          selected &= ~(std::uint64_t{1} << i);
        }
      }
      if (any) {
        keep(analyze_selected(*m.patterns, text, selected,
                              DigitBounds{flagged ? &digits : nullptr, &m.reaches,
                                          flagged ? &hits : nullptr, &m.slots}));
      }
    }
  } else {
    for (const auto& r : recognizers_) {
      if (serves(*r, language)) run(*r, r->supported_entities());
    }
  }
  for (const Recognizer* lent : options.extra_recognizers) {
    if (lent->language() == language) run(*lent, lent->supported_entities());
  }

  // From here on the detections are handled through pointers, in the
  // order the recognizers ran.
  std::vector<Detection*> detections = found.pointers();

  // Context words.
  interruption_point();
  if (scan_for_context) {
    enhance_with_context_in_text(detections, text, options.context, context_, options.explain);
  } else {
    enhance_with_context(detections, nlp.tokens, options.context, context_, options.explain);
  }

  interruption_point();

  // Threshold: a not-a-number score or threshold keeps nothing.
  const double threshold = options.score_threshold.value_or(default_score_threshold_);
  std::erase_if(detections, [&](const Detection* d) { return !(d->score >= threshold); });

  apply_allow_list(text, options, detections);

  select_and_order(detections);
  std::vector<Detection> result = found.take(std::move(detections));
  // Unasked for, the recognizers' explanations would be stale: the context
  // step left them as they were.
  if (!options.explain) {
    for (Detection& d : result) d.explanation.reset();
  }
  return result;
}

}  // namespace maradune::analyzer
