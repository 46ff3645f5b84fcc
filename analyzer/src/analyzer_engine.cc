#include "maradune/analyzer/analyzer_engine.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <map>
#include <set>
#include <unordered_set>
#include <utility>

#include "context.h"
#include "maradune/analyzer/internal_fault.h"
#include "maradune/analyzer/regex.h"
#include "maradune/analyzer/unicode_case.h"
#include "stable_sort.h"

namespace maradune::analyzer {
namespace {

bool valid_utf8(std::string_view text) {
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    UChar32 c;
    U8_NEXT(text.data(), i, n, c);
    if (c < 0) return false;
  }
  return true;
}

bool on_boundary(std::string_view text, uint64_t offset) {
  return offset == text.size() || (static_cast<unsigned char>(text[offset]) & 0xC0) != 0x80;
}

// Whether a detection's span can be cut out of the text: lent recognizers
// are not bound to report well-formed spans, and a span that is not is
// dropped rather than read out of range.
bool well_formed(std::string_view text, const Detection& d) {
  return d.start <= d.end && d.end <= text.size() && on_boundary(text, d.start) &&
         on_boundary(text, d.end);
}

bool serves(const Recognizer& r, std::string_view language) {
  return r.language() == language || r.applies_to_all_languages();
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::string_view span_text(std::string_view text, const Detection& d) {
  return text.substr(d.start, d.end - d.start);
}

void apply_allow_list(std::string_view text, const AnalyzeOptions& options,
                      std::vector<Detection>& detections) {
  if (options.allow_list.empty()) return;
  if (options.allow_list_mode == AllowListMode::kExact) {
    std::unordered_set<std::string> allowed;
    for (const std::string& entry : options.allow_list) allowed.insert(unicode_lower(entry));
    std::erase_if(detections, [&](const Detection& d) {
      return allowed.count(unicode_lower(span_text(text, d))) > 0;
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
  std::erase_if(detections, [&](const Detection& d) {
    std::string_view slice = span_text(text, d);
    for (const Regex& re : entries) {
      std::optional<Regex::Match> m = re.find(slice);
      if (m && m->start == 0 && m->end == slice.size()) return true;
    }
    return false;
  });
}

// Greedy overlap removal over detections ranked best first. Kept non-empty
// spans never overlap, so ordered by start their ends are ordered too, and
// the kept span with the greatest start below a candidate's end is the only
// one that can reach into it. An empty kept span overlaps only a span that
// holds it strictly inside.
std::vector<Detection> remove_overlaps(std::vector<Detection> ranked) {
  std::map<uint64_t, uint64_t> spans;  // start -> end of kept non-empty spans
  std::set<uint64_t> points;           // offsets of kept empty spans
  std::vector<Detection> kept;
  for (Detection& d : ranked) {
    auto next = spans.lower_bound(d.end);
    if (next != spans.begin() && std::prev(next)->second > d.start) continue;
    auto point = points.upper_bound(d.start);
    if (point != points.end() && *point < d.end) continue;
    if (d.start == d.end) {
      points.insert(d.start);
    } else {
      spans.emplace(d.start, d.end);
    }
    kept.push_back(std::move(d));
  }
  return kept;
}

}  // namespace

AnalyzerEngine::AnalyzerEngine(std::vector<std::unique_ptr<Recognizer>> recognizers,
                               std::map<std::string, std::unique_ptr<NlpEngine>> nlp_engines)
    : recognizers(std::move(recognizers)) {
  for (auto& [language, stage] : nlp_engines) this->nlp_engines.emplace(language, std::move(stage));
}

std::vector<std::string> AnalyzerEngine::supported_entities(std::string_view language) const {
  std::vector<std::string> types;
  for (const auto& r : recognizers) {
    if (!serves(*r, language)) continue;
    for (std::string& type : r->supported_entities()) types.push_back(std::move(type));
  }
  // std::string compares by bytes (as unsigned char), shorter prefix first.
  std::sort(types.begin(), types.end());
  types.erase(std::unique(types.begin(), types.end()), types.end());
  return types;
}

std::vector<Detection> AnalyzerEngine::analyze(std::string_view text, std::string_view language,
                                               const AnalyzeOptions& options) const {
  // 1-2. The types to look for.
  std::vector<std::string> supported = supported_entities(language);
  for (const Recognizer* lent : options.extra_recognizers) {
    for (std::string& type : lent->supported_entities()) {
      if (!contains(supported, type)) supported.push_back(std::move(type));
    }
  }
  const std::vector<std::string>& requested = options.entities ? *options.entities : supported;

  // 3. The language-processing stage, run once.
  auto stage = nlp_engines.find(language);
  if (stage == nlp_engines.end()) stage = nlp_engines.find(std::string_view("*"));
  if (stage == nlp_engines.end()) throw InternalFault("a default NLP engine is always present");
  if (!valid_utf8(text)) return {};
  const NlpOutput nlp = stage->second->process(text, language);

  // 4-5. Run the registry, then the lent recognizers, on the types each
  // of them supports among those requested.
  std::vector<Detection> detections;
  auto run = [&](const Recognizer& r) {
    std::vector<std::string> names;
    for (std::string& type : r.supported_entities()) {
      if (contains(requested, type)) names.push_back(std::move(type));
    }
    if (names.empty()) return;
    for (Detection& d : r.analyze(text, names, &nlp)) {
      if (well_formed(text, d)) detections.push_back(std::move(d));
    }
  };
  for (const auto& r : recognizers) {
    if (serves(*r, language)) run(*r);
  }
  for (const Recognizer* lent : options.extra_recognizers) {
    if (lent->language() == language) run(*lent);
  }

  // 6. Context words.
  ContextParams params{context_boost, context_min_score, context_tokens_before,
                       context_tokens_after};
  enhance_with_context(detections, nlp.tokens, options.context, params);

  // 7. Threshold: a not-a-number score or threshold keeps nothing.
  const double threshold = options.score_threshold.value_or(default_score_threshold);
  std::erase_if(detections, [&](const Detection& d) { return !(d.score >= threshold); });

  // 8. Allow list.
  apply_allow_list(text, options, detections);

  // 9-10. Best first, then greedy overlap removal.
  stable_sort_by(detections, [](const Detection& a, const Detection& b) {
    if (higher_score(a.score, b.score)) return true;
    if (higher_score(b.score, a.score)) return false;
    if (a.end - a.start != b.end - b.start) return a.end - a.start > b.end - b.start;
    return a.start < b.start;
  });
  std::vector<Detection> kept = remove_overlaps(std::move(detections));

  // 11. Position order.
  stable_sort_by(kept, [](const Detection& a, const Detection& b) {
    if (a.start != b.start) return a.start < b.start;
    return a.end > b.end;
  });
  return kept;
}

}  // namespace maradune::analyzer
