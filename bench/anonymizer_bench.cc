/*
 * Times the anonymizing engine with each of four operators over one 4 MB mixed text. The spans
 * that the default analyzer found in that text are reused on every iteration.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "maradune/analyzer/analyzer_engine.h"
#include "maradune/anonymizer/anonymizing_engine.h"
#include "sample_text.h"

namespace maradune::bench {
namespace {

using anonymizer::AnonymizingEngine;
using anonymizer::DetectedSpan;
using anonymizer::OperatorSetting;
using anonymizer::OperatorSettingMap;
using anonymizer::ParamValue;

struct Corpus {
  std::string text;
  std::vector<DetectedSpan> spans;
};

// The mixed text with the spans the default engine finds in it.
const Corpus& corpus() {
  // The corpus is built on first use and never freed, so the analysis runs once however many
  // benchmarks share it.
  static const Corpus* c = [] {
    auto* out = new Corpus{mixed_pii_text(4 << 20), {}};
    analyzer::AnalyzerEngine engine;
    for (const analyzer::Detection& d : engine.analyze(out->text, "en", {})) {
      // Each detection is copied into a span with its type, offsets and score.
      out->spans.push_back({d.entity_type, d.start, d.end, d.score});
    }
    return out;
  }();
  return *c;
}

void BM_Anonymize(benchmark::State& state, const char* op) {
  const Corpus& c = corpus();
  AnonymizingEngine engine;
  OperatorSettingMap settings;
  OperatorSetting setting{op, {}};
  // Only "mask" is given a parameter, its masking character.
  if (std::string(op) == "mask") setting.params.emplace("masking_char", ParamValue::string("#"));
  // Only a "DEFAULT" entry is set.
  settings.emplace("DEFAULT", std::move(setting));
  for (auto _ : state) {
    auto outcome = engine.anonymize(c.text, c.spans, settings);
    // A failed call marks the benchmark as errored.
    if (!outcome.ok()) state.SkipWithError("anonymize failed");
    benchmark::DoNotOptimize(outcome);
  }
  state.counters["spans"] = static_cast<double>(c.spans.size());
  // Throughput counts the whole text once per iteration.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.text.size()));
}
BENCHMARK_CAPTURE(BM_Anonymize, replace, "replace")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Anonymize, mask, "mask")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Anonymize, hash, "hash")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Anonymize, surrogate, "surrogate")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace maradune::bench
