#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "maradune/analyzer/analyzer_engine.h"
#include "maradune/analyzer/phone_recognizer.h"
#include "maradune/analyzer/regex.h"
#include "sample_text.h"

namespace maradune::bench {
namespace {

using analyzer::AnalyzeOptions;
using analyzer::AnalyzerEngine;
using analyzer::Regex;

constexpr size_t kTextBytes = 4 << 20;

const std::string& mixed_text() {
  static const std::string* text = new std::string(mixed_pii_text(kTextBytes));
  return *text;
}

// One pattern of each shape over the mixed text: boundary guards on both
// sides (card), a split first class (e-mail), no boundary (URL).
void BM_RegexLayer(benchmark::State& state, const char* pattern) {
  const std::string& text = mixed_text();
  Regex re(pattern);
  size_t matches = 0;
  for (auto _ : state) {
    matches = re.find_all(text).size();
    benchmark::DoNotOptimize(matches);
  }
  state.counters["matches"] = static_cast<double>(matches);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK_CAPTURE(BM_RegexLayer, card,
                  R"(\b((4\d{3})|(5[0-5]\d{2})|(6\d{3})|(1\d{3})|(3\d{3}))[- ]?(\d{3,4})[- ]?(\d{3,4})[- ]?(\d{3,5})\b)")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RegexLayer, email, R"(\b[a-zA-Z0-9._%+\-]+@[a-zA-Z0-9.\-]+\.[a-zA-Z]{2,}\b)")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RegexLayer, url, R"((?:https?://|www\.)[A-Za-z0-9._~:/?#@!$&'()*+,;=%\-\[\]]+)")
    ->Unit(benchmark::kMillisecond);

// The whole pipeline of the default engine over the mixed text.
void BM_Analyze(benchmark::State& state) {
  const std::string& text = mixed_text();
  AnalyzerEngine engine;
  engine.analyze(text, "en", AnalyzeOptions());  // warm the automata up
  size_t found = 0;
  for (auto _ : state) {
    found = engine.analyze(text, "en", AnalyzeOptions()).size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["detections"] = static_cast<double>(found);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Analyze)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The phone recognizer alone over text dense in digit runs: every
// candidate that is not a number costs forty parses.
void BM_PhoneDigitDense(benchmark::State& state) {
  const std::string text = digit_dense_text(64 << 10);
  analyzer::PhoneRecognizer phone;
  const std::vector<std::string> entities = {"PHONE_NUMBER"};
  for (auto _ : state) benchmark::DoNotOptimize(phone.analyze(text, entities, nullptr));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_PhoneDigitDense)->Unit(benchmark::kMillisecond);

// A short document through a fresh engine, as each module-level call does.
// The same document every time: its numbers' phone decisions are cached.
void BM_AnalyzeShortWithNewEngine(benchmark::State& state) {
  const std::string text = "Reach Jane at jane.doe@example.com or 212-555-0147; card 4111 1111 1111 1111.";
  for (auto _ : state) {
    AnalyzerEngine engine;
    benchmark::DoNotOptimize(engine.analyze(text, "en", AnalyzeOptions()));
  }
}
BENCHMARK(BM_AnalyzeShortWithNewEngine)->Unit(benchmark::kMicrosecond);

// The same with numbers never seen before: each one that is not a phone
// number costs the phone recognizer forty parses.
void BM_AnalyzeShortFreshNumbers(benchmark::State& state) {
  AnalyzerEngine engine;
  uint64_t serial = 0;
  for (auto _ : state) {
    std::string card = std::to_string(4000000000000000ull + serial++ * 7919);
    std::string text = "Reach Jane at jane.doe@example.com or 212-555-0147; card " +
                       card.substr(0, 4) + " " + card.substr(4, 4) + " " + card.substr(8, 4) + " " +
                       card.substr(12) + ", order 2024-" + std::to_string(10 + serial % 89) + "-17.";
    benchmark::DoNotOptimize(engine.analyze(text, "en", AnalyzeOptions()));
  }
}
BENCHMARK(BM_AnalyzeShortFreshNumbers)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace maradune::bench
