#include "maradune/analyzer/analyzer_engine.h"

#include <algorithm>
#include <array>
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
#include "maradune/base/span_selection.h"
#include "maradune/base/stable_merge_sort.h"
#include "maradune/base/utf8.h"
#include "builtin_recognizer.h"
#include "regex.h"
#include "search_plan.h"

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

// Keeps the strongest detections that overlap no stronger kept one, and
// orders them by position. Works on pointers: sorting the detections
// themselves would hold a second copy of them.
void select_and_order(std::vector<Detection*>& detections) {
  base::keep_strongest(detections, [](const Detection* d) -> const Detection& { return *d; });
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
struct AnalyzerEngine::Registry {
  struct Member {
    const Recognizer* recognizer = nullptr;
    // Set for the built-in kinds, which take the call's search plan.
    const BuiltinRecognizer* builtin = nullptr;
    std::vector<std::string> entities;  // its supported_entities()
    RecognizerNeeds needs;              // needs_of() its searches
  };
  // The members that serve a language, in registry order.
  struct Serving {
    // By the required characters a text holds (SearchPlan::found()): the
    // members that may find something in it.
    std::array<std::vector<size_t>, 8> by_found;
    // Whether one of them is not built in, and so might read the stage's
    // tokens (the built-in kinds read at most its entities).
    bool reads_tokens = false;
  };

  explicit Registry(const std::vector<std::unique_ptr<Recognizer>>& registry);

  // Runs the members of `serving` that the call asks for, each on the
  // types it supports among those requested (`requested_of` picks them),
  // and hands each list of detections to `keep`. The built-in kinds search
  // only where one plan for the call, made before any of them runs, says
  // their matches can lie.
  template <typename RequestedOf, typename Keep>
  void run(const Serving& serving, std::string_view text, const AnalyzeOptions& options,
           const NlpOutput& nlp, const RequestedOf& requested_of, const Keep& keep) const {
    // Without a list of types asked for, every type of a member that
    // serves the language is requested; with one, the members asked for
    // are found through the index rather than by comparing lists.
    std::vector<bool> asked;
    if (options.entities) {
      if (options.entities->empty()) return;
      asked.assign(members.size(), false);
      for (const std::string& type : *options.entities) {
        auto it = std::lower_bound(members_by_type.begin(), members_by_type.end(),
                                   std::pair<std::string_view, size_t>(type, 0));
        for (; it != members_by_type.end() && it->first == type; ++it) asked[it->second] = true;
      }
    }
    SearchPlan plan(text);
    for (size_t k : serving.by_found[plan.found()]) {
      const Member& m = members[k];
      if (options.entities ? !asked[k] : m.entities.empty()) continue;
      if (!plan.runs_any(m.needs)) continue;
      std::vector<std::string> names;
      if (options.entities) names = requested_of(m.entities);
      const std::vector<std::string>& types = options.entities ? names : m.entities;
      if (m.builtin != nullptr) {
        keep(m.builtin->analyze_planned(text, types, &nlp, plan));
      } else {
        keep(m.recognizer->analyze(text, types, &nlp));
      }
    }
  }

  const Serving& serving(std::string_view language) const {
    for (const auto& [own, members] : own_languages) {
      if (own == language) return members;
    }
    return every_language;
  }

  std::vector<Member> members;
  // For a language that no member names as its own without serving all
  // languages: the members that serve all.
  Serving every_language;
  // For each language that some member serves alone.
  std::vector<std::pair<std::string, Serving>> own_languages;
  // When every member applies to all languages, supported_entities() is
  // the same list whatever the language.
  bool any_language = true;
  std::vector<std::string> supported;
  // (type, member index) for every type of every member, sorted by type.
  std::vector<std::pair<std::string_view, size_t>> members_by_type;
};

AnalyzerEngine::Registry::Registry(const std::vector<std::unique_ptr<Recognizer>>& registry) {
  members.reserve(registry.size());
  std::vector<std::string> languages(registry.size());  // empty: serves all
  for (size_t i = 0; i < registry.size(); ++i) {
    const Recognizer& recognizer = *registry[i];
    Member& m = members.emplace_back();
    m.recognizer = &recognizer;
    m.builtin = dynamic_cast<const BuiltinRecognizer*>(&recognizer);
    m.entities = recognizer.supported_entities();
    if (m.builtin != nullptr) m.needs = needs_of(m.builtin->searches());
    const bool all_languages = recognizer.applies_to_all_languages();
    any_language = any_language && all_languages;
    if (all_languages) {
      supported.insert(supported.end(), m.entities.begin(), m.entities.end());
    } else {
      languages[i] = recognizer.language();
      auto known = std::find_if(own_languages.begin(), own_languages.end(),
                                [&](const auto& own) { return own.first == languages[i]; });
      if (known == own_languages.end()) own_languages.emplace_back(languages[i], Serving());
    }
  }
  sort_unique(supported);
  auto add = [&](Serving& serving, size_t i) {
    for (std::uint32_t found = 0; found < serving.by_found.size(); ++found) {
      if ((members[i].needs.runnable >> found & 1) != 0) serving.by_found[found].push_back(i);
    }
    serving.reads_tokens = serving.reads_tokens || members[i].builtin == nullptr;
  };
  for (size_t i = 0; i < members.size(); ++i) {
    if (languages[i].empty()) add(every_language, i);
    for (auto& [own, serving] : own_languages) {
      if (languages[i].empty() || languages[i] == own) add(serving, i);
    }
    for (const std::string& type : members[i].entities) members_by_type.emplace_back(type, i);
  }
  std::sort(members_by_type.begin(), members_by_type.end());
}

AnalyzerEngine::AnalyzerEngine(std::vector<std::unique_ptr<Recognizer>> recognizers,
                               std::map<std::string, std::unique_ptr<NlpEngine>> nlp_engines)
    : recognizers_(std::move(recognizers)) {
  for (auto& [language, stage] : nlp_engines) nlp_engines_.emplace(language, std::move(stage));
  registry_ = std::make_unique<const Registry>(recognizers_);
}

AnalyzerEngine plain_path_engine(std::vector<std::unique_ptr<Recognizer>> recognizers,
                                 std::map<std::string, std::unique_ptr<NlpEngine>> nlp_engines) {
  AnalyzerEngine engine(std::move(recognizers), std::move(nlp_engines));
  engine.plain_ = true;
  return engine;
}

AnalyzerEngine::~AnalyzerEngine() = default;
AnalyzerEngine::AnalyzerEngine(AnalyzerEngine&&) noexcept = default;
AnalyzerEngine& AnalyzerEngine::operator=(AnalyzerEngine&&) noexcept = default;

std::vector<std::string> AnalyzerEngine::supported_entities(std::string_view language) const {
  if (!plain_ && registry_ != nullptr && registry_->any_language) return registry_->supported;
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
  const Registry* registry = plain_ ? nullptr : registry_.get();

  // The types to look for.
  std::vector<std::string> supported;
  const std::vector<std::string>* requested = options.entities ? &*options.entities : &supported;
  if (registry != nullptr && registry->any_language && options.extra_recognizers.empty()) {
    if (!options.entities) requested = &registry->supported;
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
  const Registry::Serving* serving = registry != nullptr ? &registry->serving(language) : nullptr;
  const bool scan_for_context = serving != nullptr && !serving->reads_tokens &&
                                options.extra_recognizers.empty() &&
                                typeid(*stage->second) == typeid(DefaultNlpEngine) &&
                                context_fits_text_scan(context_);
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
    if (list.empty()) return;
    std::erase_if(list, [&](const Detection& d) { return !well_formed(text, d); });
    found.add(std::move(list));
  };
  auto requested_of = [&](const std::vector<std::string>& types) {
    std::vector<std::string> names;
    for (const std::string& type : types) {
      if (base::contains(*requested, type)) names.push_back(type);
    }
    return names;
  };
  if (serving != nullptr) {
    registry->run(*serving, text, options, nlp, requested_of, keep);
  } else {
    for (const auto& r : recognizers_) {
      if (!serves(*r, language)) continue;
      std::vector<std::string> names = requested_of(r->supported_entities());
      if (!names.empty()) keep(r->analyze(text, names, &nlp));
    }
  }
  for (const Recognizer* lent : options.extra_recognizers) {
    if (lent->language() != language) continue;
    std::vector<std::string> names = requested_of(lent->supported_entities());
    if (!names.empty()) keep(lent->analyze(text, names, &nlp));
  }

  // From here on the detections are handled through pointers, in the
  // order the recognizers ran.
  std::vector<Detection*> detections = found.pointers();

  // Context words.
  interruption_point();
  if (detections.empty()) {
    // Nothing for the context step to raise.
  } else if (scan_for_context) {
    enhance_with_context_in_text(detections, text, options.context, context_, options.explain);
  } else {
    enhance_with_context(detections, nlp.tokens, options.context, context_, options.explain);
  }

  interruption_point();

  // Threshold: a not-a-number score or threshold keeps nothing.
  const double threshold = options.score_threshold.value_or(default_score_threshold_);
  std::erase_if(detections, [&](const Detection* d) { return !(d->score >= threshold); });

  apply_allow_list(text, options, detections);

  if (detections.size() > 1) select_and_order(detections);
  std::vector<Detection> result = found.take(std::move(detections));
  // Unasked for, the recognizers' explanations would be stale: the context
  // step left them as they were.
  if (!options.explain) {
    for (Detection& d : result) d.explanation.reset();
  }
  return result;
}

}  // namespace maradune::analyzer
