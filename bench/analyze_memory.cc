// Peak memory of one analysis call per input byte, and the time of the
// built-in tokenizer, on texts generated afresh on every run.
//
//   analyze_memory [megabytes]
//
// Every allocation of the process is counted; the figures are the highest
// number of live bytes during one call beyond those live before it (the
// text itself), and the bytes the result still holds afterwards.

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <string>

#include "context.h"
#include "maradune/analyzer/analyzer_engine.h"
#include "maradune/analyzer/default_nlp_engine.h"

namespace {

std::atomic<long long> live_bytes{0};
std::atomic<long long> peak_bytes{0};

void note_alloc(void* p) {
  if (p == nullptr) return;
  const long long now = live_bytes += static_cast<long long>(malloc_usable_size(p));
  long long peak = peak_bytes.load(std::memory_order_relaxed);
  while (now > peak && !peak_bytes.compare_exchange_weak(peak, now)) {
  }
}

void note_free(void* p) {
  if (p != nullptr) live_bytes -= static_cast<long long>(malloc_usable_size(p));
}

}  // namespace

void* operator new(std::size_t n) {
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  note_alloc(p);
  return p;
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, std::align_val_t a) {
  const std::size_t align = static_cast<std::size_t>(a);
  void* p = std::aligned_alloc(align, (n + align - 1) & ~(align - 1));
  if (p == nullptr) throw std::bad_alloc();
  note_alloc(p);
  return p;
}
void operator delete(void* p) noexcept {
  note_free(p);
  std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
void operator delete(void* p, std::align_val_t) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { operator delete(p); }

namespace {

using maradune::analyzer::AnalyzeOptions;
using maradune::analyzer::AnalyzerEngine;

constexpr const char* kWords[] = {
    "the",  "meeting", "was",    "moved",   "to",    "next",    "week",   "because", "several",
    "people", "could", "not",    "attend",  "please", "confirm", "your",  "address", "before",
    "Friday", "and",   "send",   "report",  "café",  "naïve",   "Zürich", "über",    "東京",
    "Москва", "data",  "order",  "number",  "phone", "total",   "items",  "amount",  "of",
};

std::string digits(std::mt19937_64& rng, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>('0' + rng() % 10);
  return s;
}

// Words with small numbers between them ("12", "7", "305").
std::string words_and_numbers(std::mt19937_64& rng, size_t bytes) {
  std::string text;
  while (text.size() < bytes) {
    if (rng() % 4 == 0) {
      text += std::to_string(rng() % 1000);
    } else {
      text += kWords[rng() % std::size(kWords)];
    }
    text += rng() % 12 == 0 ? ".\n" : " ";
  }
  return text;
}

// A freshly drawn identifier of one of the common kinds.
std::string identifier(std::mt19937_64& rng) {
  auto n = [&](int count) { return digits(rng, count); };
  auto octet = [&] { return std::to_string(rng() % 256); };
  switch (rng() % 8) {
    case 0: return "mail " + n(3) + "user" + n(2) + "@example.com";
    case 1: return "call (" + n(3) + ") 555-" + n(4);
    case 2: return "phone +44 20 7946 " + n(4);
    case 3: return "card 4" + n(3) + " " + n(4) + " " + n(4) + " " + n(4);
    case 4: return "ip 10." + octet() + "." + octet() + "." + octet();
    case 5: return "born 19" + n(2) + "-0" + std::to_string(1 + rng() % 9) + "-1" + n(1);
    case 6: return "ssn " + n(3) + "-" + n(2) + "-" + n(4);
    default: return "see https://example.org/" + n(6);
  }
}

// Sentences of words, one in `every` carrying a freshly drawn identifier.
std::string mixed_pii(std::mt19937_64& rng, size_t bytes, int every) {
  std::string text;
  while (text.size() < bytes) {
    for (int i = 0, n = 4 + static_cast<int>(rng() % 8); i < n; ++i) {
      text += kWords[rng() % std::size(kWords)];
      text += ' ';
    }
    if (rng() % every == 0) text += identifier(rng);
    text += ".\n";
  }
  return text;
}

// Besides the result, a call may leave memory behind in process-wide caches
// (compiled automata growing their state caches, and whatever else keeps
// data between calls); that part is reported apart.
void measure(const char* name, const std::string& text, const AnalyzerEngine& engine) {
  const long long before = live_bytes.load();
  peak_bytes = before;
  const auto t0 = std::chrono::steady_clock::now();
  long long with_result = 0;
  size_t found = 0;
  {
    auto result = engine.analyze(text, "en", AnalyzeOptions());
    with_result = live_bytes.load() - before;
    found = result.size();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const long long left = live_bytes.load() - before;
  const long long result = with_result - left;
  const long long peak = peak_bytes.load() - before;
  const double mb = static_cast<double>(text.size()) / 1e6;
  std::printf("%-18s %5.1f MB  %7zu detections  peak %7.1f MB  result %6.1f MB  left in caches %5.1f MB"
              "  => beyond result %.2f x text (%.2f x without caches)  %.2f s (%.2f MB/s)\n",
              name, mb, found, peak / 1e6, result / 1e6, left / 1e6, (peak - result) / 1e6 / mb,
              (peak - result - left) / 1e6 / mb, seconds, mb / seconds);
}

void time_tokenizer(const std::string& text) {
  maradune::analyzer::DefaultNlpEngine stage;
  const long long before = live_bytes.load();
  peak_bytes = before;
  const auto t0 = std::chrono::steady_clock::now();
  auto out = stage.process(text, "en");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const double mb = static_cast<double>(text.size()) / 1e6;
  std::printf("%-20s %6.1f MB  %8zu tokens  peak %7.1f MB (%.2f x text)  %.3f s (%.1f MB/s)\n",
              "tokenize (words)", mb, out.tokens.size(), (peak_bytes.load() - before) / 1e6,
              (peak_bytes.load() - before) / 1e6 / mb, seconds, mb / seconds);
}

// The context step on one call's detections: with the whole token list
// (tokenize, then look up each window) and reading before each detection.
void time_context(const std::string& text, const AnalyzerEngine& engine) {
  using namespace maradune::analyzer;
  const std::vector<Detection> found = engine.analyze(text, "en", AnalyzeOptions());
  const ContextParams params;
  std::vector<Detection> a = found, b = found;
  const auto t0 = std::chrono::steady_clock::now();
  {
    const NlpOutput out = DefaultNlpEngine().process(text, "en");
    enhance_with_context(a, out.tokens, {}, params);
  }
  const auto t1 = std::chrono::steady_clock::now();
  enhance_with_context_in_text(b, text, {}, params);
  const auto t2 = std::chrono::steady_clock::now();
  const double mb = static_cast<double>(text.size()) / 1e6;
  std::printf("context step over %zu detections in %.1f MB: whole-text tokens %.1f ms, "
              "read before each detection %.2f ms\n",
              found.size(), mb, std::chrono::duration<double, std::milli>(t1 - t0).count(),
              std::chrono::duration<double, std::milli>(t2 - t1).count());
}

}  // namespace

int main(int argc, char** argv) {
  const size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 20;
  std::printf("sizeof(Detection) %zu, sizeof(Token) %zu\n", sizeof(maradune::analyzer::Detection),
              sizeof(maradune::analyzer::Token));
  std::mt19937_64 rng(std::random_device{}());
  AnalyzerEngine engine;
  engine.analyze("warm up 212-555-0147", "en", AnalyzeOptions());
  {
    const std::string text = words_and_numbers(rng, megabytes << 20);
    time_tokenizer(text);
  }
  {
    const std::string text = words_and_numbers(rng, megabytes << 20);
    measure("words and numbers", text, engine);
    time_context(text, engine);
  }
  {
    // The same kind of text with the stage's whole token list, as a custom
    // stage or a lent recognizer needs.
    const std::string text = words_and_numbers(rng, megabytes << 20);
    maradune::analyzer::ScopedWholeTextTokens whole;
    measure("  whole-text tokens", text, engine);
  }
  {
    const std::string text = mixed_pii(rng, megabytes << 20, 3);
    measure("mixed PII", text, engine);
    time_context(text, engine);
  }
  {
    const std::string text = mixed_pii(rng, megabytes << 20, 1);
    measure("dense PII", text, engine);
  }
  return 0;
}
