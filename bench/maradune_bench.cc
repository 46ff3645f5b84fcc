// The performance report behind `make bench`: throughput, per-call time and
// memory of the default engine on text generated afresh for this run.
//
//   maradune_bench [--seconds=S] [--seed=N] [--memory-mb=M]
//   maradune_bench --layer=plain|planned [--seed=N]   (one layer's calls, for callgrind)
//
// --seconds bounds each throughput figure (default 3), --seed repeats an
// earlier run's text, --memory-mb sizes the single-call memory texts
// (default 1).

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "corpus.h"
#include "default_engine.h"
#include "maradune/analyzer/analyzer_engine.h"
#include "maradune/anonymizer/anonymizing_engine.h"
#include "memory_meter.h"
#include "phone_candidate.h"
#include "phone_regions.h"
#include "plain_path.h"

namespace maradune::bench {
namespace {

using analyzer::AnalyzeOptions;
using analyzer::AnalyzerEngine;
using Clock = std::chrono::steady_clock;

struct Settings {
  double seconds = 3.0;
  std::uint64_t seed = 0;
  double memory_mb = 1.0;
};

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Text of one kind, made on demand: a generator of documents of about
// `bytes` bytes.
using Source = std::function<std::string(Corpus&, std::size_t)>;

struct Kind {
  const char* name;
  Source make;
  std::size_t min_bytes;  // document sizes are drawn from [min, max)
  std::size_t max_bytes;
};

struct PhoneCost {
  std::size_t candidates = 0;
  std::size_t accepted = 0;
  std::size_t parses = 0;
};

// Decides every phone candidate of about 256 KB of fresh documents of one
// kind, as the recognizer does, and counts the library's parses.
PhoneCost phone_cost(Corpus& corpus, const Kind& kind) {
  PhoneCost cost;
  for (std::size_t bytes = 0; bytes < 256 * 1024;) {
    const std::string text = kind.make(corpus, kind.max_bytes);
    bytes += text.size();
    for (const analyzer::Regex::Match& m : analyzer::phone_candidate_regex().find_all(text)) {
      analyzer::PhoneTrialStats stats;
      const std::string_view candidate(text.data() + m.start, m.end - m.start);
      if (analyzer::accepting_region(candidate, analyzer::kPhoneRegions, &stats)) {
        ++cost.accepted;
      }
      ++cost.candidates;
      cost.parses += stats.parses;
    }
  }
  return cost;
}

// Analyzes fresh documents one call each until `seconds` of analysis have
// passed. Generation is not timed. Returns MB/s.
double throughput(const AnalyzerEngine& engine, Corpus& corpus, const Kind& kind, double seconds,
                  std::uint64_t* detections) {
  double busy = 0;
  std::size_t bytes = 0;
  std::uint64_t size_draw = 0;
  while (busy < seconds) {
    std::vector<std::string> batch;
    for (int i = 0; i < 64; ++i) {
      size_draw = size_draw * 6364136223846793005ull + 1442695040888963407ull;
      batch.push_back(kind.make(corpus, kind.min_bytes +
                                            (size_draw >> 33) % (kind.max_bytes - kind.min_bytes)));
    }
    for (const std::string& document : batch) {
      const Clock::time_point start = Clock::now();
      *detections += engine.analyze(document, "en", AnalyzeOptions()).size();
      busy += seconds_since(start);
      bytes += document.size();
      if (busy >= seconds) break;
    }
  }
  return static_cast<double>(bytes) / 1e6 / busy;
}

// Per-call times, in microseconds, of fresh paragraphs of `bytes` bytes,
// analysed with `options`.
std::vector<double> call_times(const AnalyzerEngine& engine, Corpus& corpus, std::size_t bytes,
                               double seconds, const AnalyzeOptions& options) {
  std::vector<double> times;
  double busy = 0;
  while (busy < seconds && times.size() < 200000) {
    std::vector<std::string> batch;
    for (int i = 0; i < 256; ++i) batch.push_back(corpus.mixed_paragraph(bytes));
    for (const std::string& paragraph : batch) {
      const Clock::time_point start = Clock::now();
      std::vector<analyzer::Detection> found = engine.analyze(paragraph, "en", options);
      const double elapsed = seconds_since(start);
      times.push_back(elapsed * 1e6);
      busy += elapsed;
    }
  }
  std::sort(times.begin(), times.end());
  return times;
}

double mean(const std::vector<double>& values) {
  double sum = 0;
  for (double v : values) sum += v;
  return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

double quantile(const std::vector<double>& sorted, double q) {
  if (sorted.empty()) return 0;
  return sorted[static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1))];
}

// What one call costs in heap, per byte of input: `result` is what the
// returned detections hold (live once the call is over, while the caller
// keeps them), `transient` the most the call held at once beyond that.
struct CallMemory {
  double result = 0;
  double transient = 0;
};

CallMemory call_memory(const AnalyzerEngine& engine, const std::string& text) {
  const std::size_t before = live_bytes();
  reset_peak();
  const std::vector<analyzer::Detection> found = engine.analyze(text, "en", AnalyzeOptions());
  const std::size_t result = live_bytes() - before;
  const std::size_t peak = peak_bytes() - before;
  const auto size = static_cast<double>(text.size());
  return {static_cast<double>(result) / size, static_cast<double>(peak - result) / size};
}

// The same documents analyzed twice: the second pass must not be faster
// than the first beyond warm-up, or something learned from the text was
// kept. Returns second / first time.
double repeat_ratio(const AnalyzerEngine& engine, Corpus& corpus) {
  auto pass = [&](const std::vector<std::string>& documents) {
    const Clock::time_point start = Clock::now();
    for (const std::string& d : documents) engine.analyze(d, "en", AnalyzeOptions());
    return seconds_since(start);
  };
  auto fresh = [&] {
    std::vector<std::string> documents;
    for (int i = 0; i < 200; ++i) documents.push_back(corpus.mixed_paragraph(2000));
    return documents;
  };
  // A first pass over other documents builds what the process builds once
  // (automata states, the phone library's patterns), so the two timed
  // passes differ only by what a call might have kept of its text. A pass
  // takes milliseconds, so one stall of the machine could decide a single
  // ratio: the median of several rounds is reported.
  pass(fresh());
  std::vector<double> ratios;
  for (int round = 0; round < 7; ++round) {
    const std::vector<std::string> documents = fresh();
    const double first = pass(documents);
    ratios.push_back(pass(documents) / first);
  }
  std::sort(ratios.begin(), ratios.end());
  return quantile(ratios, 0.5);
}

// Anonymizer alone: the spans of fresh mixed documents replaced.
double anonymize_throughput(const AnalyzerEngine& engine, Corpus& corpus, double seconds) {
  anonymizer::AnonymizingEngine anonymizing;
  anonymizer::OperatorSettingMap settings;
  settings.emplace("DEFAULT", anonymizer::OperatorSetting{"replace", {}});
  double busy = 0;
  std::size_t bytes = 0;
  while (busy < seconds) {
    const std::string text = corpus.mixed_paragraph(64 << 10);
    std::vector<anonymizer::DetectedSpan> spans;
    for (analyzer::Detection& d : engine.analyze(text, "en", AnalyzeOptions())) {
      spans.push_back({std::move(d.entity_type), d.start, d.end, d.score});
    }
    const Clock::time_point start = Clock::now();
    auto outcome = anonymizing.anonymize(text, std::move(spans), settings);
    busy += seconds_since(start);
    if (!outcome.ok()) {
      std::fprintf(stderr, "anonymize failed: %s\n", outcome.error().message().c_str());
      return 0;
    }
    bytes += text.size();
  }
  return static_cast<double>(bytes) / 1e6 / busy;
}

// The layers of the search plan, measured in instructions by callgrind on
// text no process has seen before: each runs in a process of its own,
// warms up on 60 KB of mixed prose, then analyses 60 KB more, fresh, in
// 2,000-byte calls. "plain" runs every recognizer over the whole text;
// "planned" skips the searches whose required characters the text lacks
// and confines those that need digits to the windows around them.
constexpr std::size_t kLayerCallBytes = 2000;
constexpr std::size_t kLayerCalls = 30;
constexpr const char* kLayers[] = {"plain", "planned"};

// Kept out of line so that callgrind can count it alone.
[[gnu::noinline]] std::size_t measured_layer_calls(const AnalyzerEngine& engine,
                                                   const std::vector<std::string>& texts) {
  std::size_t detections = 0;
  for (const std::string& text : texts) {
    detections += engine.analyze(text, "en", AnalyzeOptions()).size();
  }
  return detections;
}

int run_layer(std::string_view layer, std::uint64_t seed) {
  const AnalyzerEngine engine =
      layer == "plain" ? analyzer::plain_path_engine(analyzer::default_recognizers(),
                                                     analyzer::default_nlp_engines())
                       : AnalyzerEngine();
  Corpus corpus(seed);
  for (std::size_t i = 0; i < kLayerCalls; ++i) {
    engine.analyze(corpus.mixed_paragraph(kLayerCallBytes), "en", AnalyzeOptions());
  }
  std::vector<std::string> texts;
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < kLayerCalls; ++i) {
    texts.push_back(corpus.mixed_paragraph(kLayerCallBytes));
    bytes += texts.back().size();
  }
  const std::size_t detections = measured_layer_calls(engine, texts);
  std::printf("%zu bytes %zu detections\n", bytes, detections);
  return 0;
}

// Runs `self` once per layer under callgrind and prints the instructions
// each layer's calls took.
void print_layer_rows(const char* self, std::uint64_t seed) {
  std::printf("\nsearch plan layers, instructions (callgrind), fresh prose, %zu-byte calls:\n",
              kLayerCallBytes);
  if (std::system("valgrind --version >/dev/null 2>&1") != 0) {
    std::printf("  (valgrind is not installed)\n");
    return;
  }
  const std::string out = "/tmp/maradune_layer." + std::to_string(seed);
  for (const char* layer : kLayers) {
    const std::string command = "valgrind --tool=callgrind --callgrind-out-file=" + out +
                                " --toggle-collect='*measured_layer_calls*' " + self +
                                " --layer=" + layer + " --seed=" + std::to_string(seed) +
                                " >" + out + ".txt 2>/dev/null";
    std::uint64_t instructions = 0;
    std::size_t bytes = 0;
    if (std::system(command.c_str()) == 0) {
      if (FILE* f = std::fopen(out.c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f) != nullptr) {
          if (std::strncmp(line, "summary:", 8) == 0) {
            instructions = std::strtoull(line + 8, nullptr, 10);
          }
        }
        std::fclose(f);
      }
      if (FILE* f = std::fopen((out + ".txt").c_str(), "r")) {
        if (std::fscanf(f, "%zu", &bytes) != 1) bytes = 0;
        std::fclose(f);
      }
    }
    std::remove(out.c_str());
    std::remove((out + ".txt").c_str());
    if (bytes == 0) {
      std::printf("  %-42s %10s\n", layer, "failed");
      continue;
    }
    std::printf("  %-42s %10.1f M  (%.0f per byte)\n", layer, instructions / 1e6,
                static_cast<double>(instructions) / static_cast<double>(bytes));
  }
}

bool parse_flag(const char* arg, const char* name, std::string* value) {
  const std::size_t n = std::strlen(name);
  if (std::strncmp(arg, name, n) != 0 || arg[n] != '=') return false;
  *value = arg + n + 1;
  return true;
}

int run(int argc, char** argv) {
  Settings settings;
  settings.seed = fresh_seed();
  std::string layer;
  for (int i = 1; i < argc; ++i) {
    std::string value;
    if (parse_flag(argv[i], "--layer", &value)) {
      layer = value;
    } else if (parse_flag(argv[i], "--seconds", &value)) {
      settings.seconds = std::atof(value.c_str());
    } else if (parse_flag(argv[i], "--seed", &value)) {
      settings.seed = std::strtoull(value.c_str(), nullptr, 0);
    } else if (parse_flag(argv[i], "--memory-mb", &value)) {
      settings.memory_mb = std::atof(value.c_str());
    } else {
      std::fprintf(stderr, "usage: %s [--seconds=S] [--seed=N] [--memory-mb=M]\n", argv[0]);
      return 2;
    }
  }
  if (!layer.empty()) return run_layer(layer, settings.seed);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as soon as it is taken
  Corpus corpus(settings.seed);
  std::printf("maradune_bench: seed %#" PRIx64 ", %.1f s per figure, fresh text throughout\n\n",
              settings.seed, settings.seconds);

  Clock::time_point start = Clock::now();
  const AnalyzerEngine engine;
  const double build_ms = seconds_since(start) * 1e3;
  start = Clock::now();
  engine.analyze(corpus.mixed_paragraph(500), "en", AnalyzeOptions());
  const double first_ms = seconds_since(start) * 1e3;
  std::printf("%-44s %10.1f ms\n", "first engine build", build_ms);
  std::printf("%-44s %10.1f ms\n", "first analysis (shared automata built)", first_ms);

  const Kind kinds[] = {
      {"mixed prose", [](Corpus& c, std::size_t n) { return c.mixed_paragraph(n); }, 300, 3000},
      {"prose without digits", [](Corpus& c, std::size_t n) { return c.plain_paragraph(n); }, 300,
       3000},
      {"numeric CSV", [](Corpus& c, std::size_t n) { return c.numeric_csv(n); }, 2000, 8000},
  };
  for (const Kind& kind : kinds) {
    std::uint64_t detections = 0;
    const double rate = throughput(engine, corpus, kind, settings.seconds, &detections);
    std::printf("%-44s %10.2f MB/s  (%" PRIu64 " detections)\n",
                (std::string(kind.name) + ", one call per document").c_str(), rate, detections);
  }

  const std::vector<double> times =
      call_times(engine, corpus, 500, settings.seconds, AnalyzeOptions());
  std::printf("%-44s %10.1f us  (median %.1f, p99 %.1f, %zu calls)\n",
              "500-byte paragraph, mean per call", mean(times), quantile(times, 0.5),
              quantile(times, 0.99), times.size());
  // As the Python module calls it: with an interruption check installed.
  AnalyzeOptions checked;
  checked.interrupt_requested = [] { return false; };
  const std::vector<double> checked_times =
      call_times(engine, corpus, 500, settings.seconds / 2, checked);
  std::printf("%-44s %10.1f us\n", "  the same with an interruption check",
              mean(checked_times));

  for (const Kind& kind : kinds) {
    if (kind.name == std::string_view("prose without digits")) continue;
    const PhoneCost cost = phone_cost(corpus, kind);
    std::printf("%-44s %10.2f  (%zu candidates, %.0f%% accepted)\n",
                ("phone parses per candidate, " + std::string(kind.name)).c_str(),
                cost.candidates == 0 ? 0.0 : static_cast<double>(cost.parses) / cost.candidates,
                cost.candidates, cost.candidates == 0 ? 0.0 : 100.0 * cost.accepted / cost.candidates);
  }

  std::printf("%-44s %10.2f  (second pass / first)\n", "repeated documents (median of 7)",
              repeat_ratio(engine, corpus));
  std::printf("%-44s %10.2f MB/s\n", "anonymize (replace) alone, mixed prose",
              anonymize_throughput(engine, corpus, settings.seconds / 3));

  const auto memory_bytes = static_cast<std::size_t>(settings.memory_mb * 1e6);
  std::printf("\nheap of one call, per input byte (%.1f MB texts):\n", settings.memory_mb);
  std::printf("%-44s %10s %12s\n", "", "result", "transient");
  const struct {
    const char* name;
    std::string text;
  } memory_texts[] = {
      {"  mixed prose", corpus.mixed_paragraph(memory_bytes)},
      {"  prose without digits", corpus.plain_paragraph(memory_bytes)},
      {"  numeric CSV", corpus.numeric_csv(memory_bytes)},
      {"  a lone digit after every 16+ bytes", corpus.scattered_digits(memory_bytes)},
  };
  for (const auto& [name, text] : memory_texts) {
    const CallMemory memory = call_memory(engine, text);
    std::printf("%-44s %8.2f x %10.2f x\n", name, memory.result, memory.transient);
  }
  print_layer_rows(argv[0], settings.seed);
  return 0;
}

}  // namespace
}  // namespace maradune::bench

int main(int argc, char** argv) { return maradune::bench::run(argc, argv); }
