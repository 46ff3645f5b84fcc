// The engine reads context tokens from the text before each detection only
// where no recognizer can see the difference, and the results are the same
// as with the stage's whole token list.

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "context.h"
#include "default_nlp_engine.h"
#include "maradune/analyzer/analyzer_engine.h"
#include "multiscript_text.h"

namespace maradune::analyzer {
namespace {

using Full = std::vector<std::tuple<std::string, uint64_t, uint64_t, double,
                                    std::optional<std::string>, double>>;

Full full_result(const std::vector<Detection>& ds) {
  Full out;
  for (const Detection& d : ds) {
    std::optional<std::string> word;
    double gain = -1.0;
    if (d.explanation) {
      if (d.explanation->context_word) word = *d.explanation->context_word;
      gain = d.explanation->context_gain;
    }
    out.emplace_back(d.entity_type, d.start, d.end, d.score, word, gain);
  }
  return out;
}

TEST(EngineContextTest, TextScanMatchesWholeTextTokensOnMultiScriptTexts) {
  const AnalyzerEngine engine;
  const AnalyzeOptions none;
  const AnalyzeOptions with_words = [] {
    AnalyzeOptions options;
    options.context = {"ΣΑΣ", "Card", "nothing"};
    return options;
  }();
  size_t raised = 0;
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    const std::string text = testing::multiscript_text(seed, 200 + seed * 150);
    for (const AnalyzeOptions* options : {&none, &with_words}) {
      const Full scanned = full_result(engine.analyze(text, "en", *options));
      Full whole;
      {
        ScopedWholeTextTokens force;
        whole = full_result(engine.analyze(text, "en", *options));
      }
      ASSERT_EQ(scanned, whole);
      for (const auto& row : scanned) raised += std::get<4>(row) ? 1 : 0;
    }
  }
  EXPECT_GT(raised, 20u);  // the texts put context words before detections
}

// One engine serves several threads at once, some of them forcing the
// whole-text tokens: each thread's switch is its own, and every thread gets
// the results of a lone call.
TEST(EngineContextTest, ThreadsShareOneEngine) {
  const AnalyzerEngine engine;
  std::vector<std::string> texts;
  std::vector<Full> expected;
  for (uint64_t seed = 1; seed <= 8; ++seed) {
    texts.push_back(testing::multiscript_text(seed * 31, 3000));
    expected.push_back(full_result(engine.analyze(texts.back(), "en", {})));
  }
  std::vector<std::thread> threads;
  std::vector<int> mismatches(texts.size(), 0);
  for (size_t t = 0; t < texts.size(); ++t) {
    threads.emplace_back([&, t] {
      std::optional<ScopedWholeTextTokens> force;
      if (t % 2 == 0) force.emplace();
      for (int round = 0; round < 5; ++round) {
        const size_t i = (t + static_cast<size_t>(round)) % texts.size();
        if (full_result(engine.analyze(texts[i], "en", {})) != expected[i]) ++mismatches[t];
      }
      EXPECT_EQ(ScopedWholeTextTokens::active(), t % 2 == 0);
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(mismatches, std::vector<int>(texts.size(), 0));
  EXPECT_FALSE(ScopedWholeTextTokens::active());
}

// Reports a detection over every token the stage gave it.
class TokenEcho : public Recognizer {
 public:
  const std::string& name() const override { return name_; }
  std::vector<std::string> supported_entities() const override { return {"TOKEN"}; }
  const std::string& language() const override { return name_; }
  bool applies_to_all_languages() const override { return true; }
  std::vector<Detection> analyze(std::string_view, const std::vector<std::string>&,
                                 const NlpOutput* nlp) const override {
    std::vector<Detection> out;
    for (const Token& t : nlp->tokens) {
      Detection& d = out.emplace_back();
      d.entity_type = "TOKEN";
      d.start = t.start;
      d.end = t.end;
      d.score = 0.5;
    }
    return out;
  }

 private:
  std::string name_ = "TokenEcho";
};

AnalyzerEngine engine_with(std::unique_ptr<Recognizer> recognizer) {
  std::vector<std::unique_ptr<Recognizer>> owned;
  if (recognizer) owned.push_back(std::move(recognizer));
  std::map<std::string, std::unique_ptr<NlpEngine>> stages;
  stages.emplace("*", std::make_unique<DefaultNlpEngine>());
  return AnalyzerEngine(std::move(owned), std::move(stages));
}

// A recognizer of a kind other than the built-in ones may read the tokens,
// in the registry or lent for the call: it gets the whole list.
TEST(EngineContextTest, RecognizersThatMayReadTokensGetThemAll) {
  const std::string text = "Όνομα: 東京 and x_1";
  const size_t tokens = DefaultNlpEngine().process(text, "en").tokens.size();
  ASSERT_EQ(tokens, 4u);
  EXPECT_EQ(engine_with(std::make_unique<TokenEcho>()).analyze(text, "en", {}).size(), tokens);
  TokenEcho lent;
  AnalyzeOptions options;
  options.extra_recognizers = {&lent};
  EXPECT_EQ(engine_with(nullptr).analyze(text, "TokenEcho", options).size(), tokens);
}

// Dense text of detections behind context words, some of them too far back
// or missing.
std::string dense_text(uint64_t seed, size_t bytes) {
  std::mt19937_64 rng(seed);
  auto word = [&](size_t n) {
    std::string w;
    for (size_t i = 0; i < n; ++i) w += static_cast<char>('a' + rng() % 26);
    return w;
  };
  static const char* const kLeads[] = {"mail ", "ip ", "phone ", "card ", "", "Mail: ", "IP "};
  std::string text;
  while (text.size() < bytes) {
    text += kLeads[rng() % std::size(kLeads)];
    if (rng() % 4 == 0) text += "a b c d e ";  // the word falls out of the window
    switch (rng() % 4) {
      case 0: text += word(1 + rng() % 5) + "@" + word(1 + rng() % 3) + ".co"; break;
      case 1:
        text += std::to_string(rng() % 256) + "." + std::to_string(rng() % 256) + "." +
                std::to_string(rng() % 256) + "." + std::to_string(rng() % 256);
        break;
      case 2: text += "(212) 555-01" + std::to_string(10 + rng() % 90); break;
      default: text += "4111 1111 1111 1111"; break;
    }
    text += rng() % 3 == 0 ? ". " : " now ";
  }
  return text;
}

using Plain = std::vector<std::tuple<std::string, uint64_t, uint64_t, double>>;

Plain plain_result(const std::vector<Detection>& ds) {
  Plain out;
  for (const Detection& d : ds) out.emplace_back(d.entity_type, d.start, d.end, d.score);
  return out;
}

// Asked not to explain, the engine finds the same types, spans and scores,
// through either source of context tokens, and returns no explanation.
TEST(EngineContextTest, ExplainingChangesNothingElse) {
  const AnalyzerEngine engine;
  TokenEcho unrun;  // lent in another language: forces the whole token list
  size_t raised = 0;
  for (uint64_t seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    const std::string text = seed % 2 == 0 ? testing::multiscript_text(seed, 300 + seed * 150)
                                           : dense_text(seed, 2000 + seed * 100);
    for (int variant = 0; variant < 4; ++variant) {
      SCOPED_TRACE(variant);
      AnalyzeOptions options;
      if (variant & 1) options.context = {"ΣΑΣ", "Card", "nothing"};
      if (variant & 2) {
        options.extra_recognizers = {&unrun};
        options.score_threshold = 0.6;
      }
      const std::vector<Detection> explained = engine.analyze(text, "en", options);
      options.explain = false;
      const std::vector<Detection> bare = engine.analyze(text, "en", options);
      ASSERT_EQ(plain_result(bare), plain_result(explained));
      for (const Detection& d : bare) ASSERT_FALSE(d.explanation.has_value());
      for (const Detection& d : explained) {
        raised += d.explanation && d.explanation->context_word ? 1 : 0;
      }
    }
  }
  EXPECT_GT(raised, 500u);
}

}  // namespace
}  // namespace maradune::analyzer
