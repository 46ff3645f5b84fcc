// Runs the default engine over fresh paragraphs (500 bytes unless told),
// for profilers: instruction counts per paragraph do not depend on the
// machine's load, as times do.
//
//   maradune_paragraph_cost [--paragraphs=N] [--warm-up=W] [--seed=S] [--bytes=B]
//
// A warm-up over W other paragraphs (default 3000) first builds what a
// process builds once, and the automata states that text in general needs;
// then only the function measured_calls() analyses, so that
//   valgrind --tool=callgrind --toggle-collect='*measured_calls*' ...
// counts the N calls and nothing else.

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "corpus.h"
#include "maradune/analyzer/analyzer_engine.h"

namespace maradune::bench {
namespace {

using analyzer::AnalyzeOptions;
using analyzer::AnalyzerEngine;

// Kept out of line so that a profiler can name it.
[[gnu::noinline]] std::size_t measured_calls(const AnalyzerEngine& engine,
                                             const std::vector<std::string>& paragraphs) {
  std::size_t detections = 0;
  for (const std::string& p : paragraphs) detections += engine.analyze(p, "en", AnalyzeOptions()).size();
  return detections;
}

int run(int argc, char** argv) {
  std::size_t count = 1000;
  std::size_t bytes = 500;
  std::size_t warm_up_count = 3000;
  std::uint64_t seed = fresh_seed();
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strncmp(arg, "--paragraphs=", 13) == 0) {
      count = std::strtoull(arg + 13, nullptr, 0);
    } else if (std::strncmp(arg, "--seed=", 7) == 0) {
      seed = std::strtoull(arg + 7, nullptr, 0);
    } else if (std::strncmp(arg, "--warm-up=", 10) == 0) {
      warm_up_count = std::strtoull(arg + 10, nullptr, 0);
    } else if (std::strncmp(arg, "--bytes=", 8) == 0) {
      bytes = std::strtoull(arg + 8, nullptr, 0);
    } else {
      std::fprintf(stderr, "usage: %s [--paragraphs=N] [--warm-up=W] [--seed=S] [--bytes=B]\n",
                   argv[0]);
      return 2;
    }
  }
  Corpus corpus(seed);
  const AnalyzerEngine engine;
  for (std::size_t i = 0; i < warm_up_count; ++i) {
    engine.analyze(corpus.mixed_paragraph(bytes), "en", AnalyzeOptions());
  }

  std::vector<std::string> paragraphs;
  std::size_t total = 0;
  for (std::size_t i = 0; i < count; ++i) {
    paragraphs.push_back(corpus.mixed_paragraph(bytes));
    total += paragraphs.back().size();
  }
  const auto start = std::chrono::steady_clock::now();
  const std::size_t detections = measured_calls(engine, paragraphs);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("seed %#" PRIx64 ": %zu paragraphs, %zu bytes, %zu detections, %.2f us per paragraph\n",
              seed, count, total, detections, seconds * 1e6 / static_cast<double>(count));
  return 0;
}

}  // namespace
}  // namespace maradune::bench

int main(int argc, char** argv) { return maradune::bench::run(argc, argv); }
