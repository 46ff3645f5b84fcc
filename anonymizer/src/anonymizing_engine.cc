#include "maradune/anonymizer/anonymizing_engine.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "builtin_operator.h"
#include "maradune/base/interruption.h"
#include "maradune/base/span_selection.h"
#include "maradune/base/stable_merge_sort.h"
#include "maradune/base/utf8.h"
#include "operator_registry.h"
#include "text_builder.h"

namespace maradune::anonymizer {
namespace {

std::string span_text(const DetectedSpan& span) {
  return "[" + std::to_string(span.start) + ", " + std::to_string(span.end) + ")";
}

// Every span must lie within the text on character boundaries, so that no
// operator reads outside the text or receives half a character. Sets
// `*disjoint` to whether the spans are non-empty and each starts at or after
// the end of the one before, as the analyzer gives them: then every span is
// kept, in the order given, and there is nothing to select.
Result<void> validate_spans(std::string_view text, const std::vector<DetectedSpan>& spans,
                            bool* disjoint) {
  *disjoint = true;
  std::uint64_t previous_end = 0;
  for (const DetectedSpan& span : spans) {
    base::interruption_point();
    if (span.start > span.end || span.end > text.size()) {
      return AnonymizeError("invalid span " + span_text(span) + ": outside the text of " +
                            std::to_string(text.size()) + " bytes");
    }
    if (!base::is_char_boundary(text, span.start) || !base::is_char_boundary(text, span.end)) {
      return AnonymizeError("invalid span " + span_text(span) +
                            ": not on UTF-8 character boundaries");
    }
    *disjoint = *disjoint && span.start < span.end && span.start >= previous_end;
    previous_end = span.end;
  }
  return {};
}

// The strongest spans that overlap no stronger kept span, by start.
std::vector<DetectedSpan> select_spans(std::vector<DetectedSpan> spans) {
  base::keep_strongest(spans, [](const DetectedSpan& span) -> const DetectedSpan& { return span; });
  base::stable_merge_sort(spans, [](const DetectedSpan& a, const DetectedSpan& b) { return a.start < b.start; });
  return spans;
}

// Orders the items by start, descending, items with equal starts in the
// order they were made. They were made with rising starts, so reversing the
// list does it, except in runs of equal starts (an empty replacement beside
// another), which reversing turns round and which are turned back.
void order_last_first(std::vector<AnonymizedItem>& items) {
  std::reverse(items.begin(), items.end());
  for (auto run = items.begin(); run != items.end();) {
    base::interruption_point();
    auto next = run + 1;
    while (next != items.end() && next->start == run->start) ++next;
    std::reverse(run, next);
    run = next;
  }
}

const OperatorSetting& choose_setting(const OperatorSettingMap& settings,
                                      const std::string& entity_type) {
  static const OperatorSetting* const kFallback = new OperatorSetting{"replace", {}};
  auto it = settings.find(entity_type);
  if (it != settings.end()) return it->second;
  it = settings.find("DEFAULT");
  if (it != settings.end()) return it->second;
  return *kFallback;
}

AnonymizeError unknown_operator_error(std::string_view name) {
  return AnonymizeError("unknown anonymize operator `" + std::string(name) + "`");
}

}  // namespace

AnonymizingEngine::AnonymizingEngine() : registry_(std::make_unique<OperatorRegistry>()) {
  for (auto& op : builtin_operators()) registry_->register_operator(std::move(op));
}

AnonymizingEngine::~AnonymizingEngine() = default;

Result<AnonymizeOutcome> AnonymizingEngine::anonymize(std::string_view text,
                                                      std::vector<DetectedSpan> spans,
                                                      const OperatorSettingMap& settings,
                                                      const AnonymizeOptions& options) const {
  const base::InterruptionScope interruption(options.interrupt_requested);
  bool disjoint = false;
  Result<void> valid = validate_spans(text, spans, &disjoint);
  if (!valid.ok()) return valid.error();
  if (!disjoint) spans = select_spans(std::move(spans));

  // Each setting's parameters are copied once per call, not once per span;
  // only `entity_type` changes from span to span.
  std::unordered_map<const OperatorSetting*, ParamMap> working_params;

  AnonymizeOutcome outcome;
  TextBuilder output(text.size());
  std::uint64_t cursor = 0;
  for (const DetectedSpan& span : spans) {
    base::interruption_point();
    // Only an empty span sharing its start with a longer kept span placed
    // before it lands here.
    if (span.start < cursor) continue;
    output.append(text.substr(cursor, span.start - cursor));

    const OperatorSetting& setting = choose_setting(settings, span.entity_type);
    const AnonymizeOperator* op = registry_->find_anonymize_operator(setting.operator_name);
    if (op == nullptr) return unknown_operator_error(setting.operator_name);
    auto [slot, fresh] = working_params.try_emplace(&setting);
    ParamMap& params = slot->second;
    if (fresh) params = setting.params;
    params.insert_or_assign("entity_type", ParamValue::string(span.entity_type));
    Result<void> checked = op->check_params(params);
    if (!checked.ok()) return checked.error();
    Result<std::string> replacement = op->apply(text.substr(span.start, span.end - span.start), params);
    if (!replacement.ok()) return replacement.error();

    const std::uint64_t start = output.size();
    output.append(replacement.value());
    if (options.record_replacements) {
      AnonymizedItem item;
      item.score = span.score;
      item.entity_type = span.entity_type;
      item.text = std::move(replacement).value();
      item.operator_name = setting.operator_name;
      item.start = start;
      item.end = output.size();
      outcome.replacements.push_back(std::move(item));
    }
    cursor = span.end;
  }
  output.append(text.substr(cursor));
  // The spans are done with; they go before the join needs the output's
  // size once more.
  std::vector<DetectedSpan>().swap(spans);
  outcome.text = output.take();
  order_last_first(outcome.replacements);
  return outcome;
}

}  // namespace maradune::anonymizer
