/*
 * Exercises the analyzer engine's pipeline with stubs: FixedRecognizer returns preset spans and
 * records how it was called, and RecordingStage stands in for an NLP stage and records the
 * language string it received. PipelineTest builds engines that own their recognizers, with the
 * built-in tokenizer as the "*" stage, runs analyze on a text of 'x' bytes by default, and
 * flattens the detections into tuples so whole results compare at once. The cases cover overlap
 * resolution and final ordering (also against a plain model on random input), thresholds and
 * not-a-number scores, entity selection, lent recognizers, supported entity lists, allow lists,
 * stage choice by language, and ill-formed text.
 */
#include "maradune/analyzer/analyzer_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "default_nlp_engine.h"
#include "maradune/analyzer/internal_fault.h"
#include "regex.h"

namespace maradune::analyzer {
namespace {

// A recognizer that reports fixed spans and counts its calls.
class FixedRecognizer : public Recognizer {
 public:
  // Byte offsets and a score, passed through unchecked, so tests can hand the engine spans that
  // are reversed, empty or past the text's end.
  struct Span {
    uint64_t start, end;
    double score;
  };

  // The name is the type plus "Recognizer"; by default the recognizer is English and also claims
  // every language.
  FixedRecognizer(std::string type, std::vector<Span> spans, std::string language = "en",
                  bool all_languages = true)
      : name_(type + "Recognizer"),
        type_(std::move(type)),
        language_(std::move(language)),
        all_languages_(all_languages),
        spans_(std::move(spans)) {}

  const std::string& name() const override { return name_; }
  std::vector<std::string> supported_entities() const override { return {type_}; }
  const std::string& language() const override { return language_; }
  bool applies_to_all_languages() const override { return all_languages_; }
  // Ignores the text and reports every preset span as a Detection of its one type, in the order
  // given, after recording the call, the NLP output pointer and the entity list it was asked for.
  std::vector<Detection> analyze(std::string_view, const std::vector<std::string>& entities,
                                 const NlpOutput* nlp) const override {
    ++calls;
    last_nlp = nlp;
    last_entities = entities;
    std::vector<Detection> out;
    for (const Span& s : spans_) {
      Detection d;
      d.entity_type = type_;
      d.start = s.start;
      d.end = s.end;
      d.score = s.score;
      out.push_back(std::move(d));
    }
    return out;
  }

  // Mutable because analyze is const; tests read these through raw pointers kept before the engine
  // takes ownership.
  mutable int calls = 0;
  mutable const NlpOutput* last_nlp = nullptr;
  mutable std::vector<std::string> last_entities;

 private:
  std::string name_, type_, language_;
  bool all_languages_;
  std::vector<Span> spans_;
};

// A stage that records the language it was asked for.
class RecordingStage : public NlpEngine {
 public:
  explicit RecordingStage(std::string tag) : tag_(std::move(tag)) {}
  // Writes "tag:language" both into the output and into `seen`, so a test can tell which stage ran
  // and that the language string arrived unchanged.
  NlpOutput process(std::string_view, std::string_view language) const override {
    NlpOutput out;
    out.language = tag_ + ":" + std::string(language);
    seen = out.language;
    return out;
  }
  bool is_ready() const override { return true; }
  mutable std::string seen;

 private:
  std::string tag_;
};

using Result = std::vector<std::tuple<std::string, uint64_t, uint64_t, double>>;

// Keeps the engine's order, so equality checks the order as well as the contents.
Result result_of(const std::vector<Detection>& ds) {
  Result out;
  for (const Detection& d : ds) out.emplace_back(d.entity_type, d.start, d.end, d.score);
  return out;
}

class PipelineTest : public ::testing::Test {
 protected:
  // Builds an engine from `recognizers` with the built-in tokenizer under "*".
  AnalyzerEngine engine(std::vector<std::unique_ptr<Recognizer>> recognizers) {
    // The default stage sits under "*", the key StageByLanguageWithFallback shows is used when no
    // exact language key matches.
    std::map<std::string, std::unique_ptr<NlpEngine>> stages;
    stages.emplace("*", std::make_unique<DefaultNlpEngine>());
    return AnalyzerEngine(std::move(recognizers), std::move(stages));
  }

  // Each recognizer is moved into a new heap copy, so call counters on the caller's objects never
  // change. The default 40-byte ASCII text puts every offset up to 40 on a character boundary.
  Result run(std::vector<FixedRecognizer> recognizers, const AnalyzeOptions& options = {},
             std::string text = std::string(40, 'x')) {
    std::vector<std::unique_ptr<Recognizer>> owned;
    for (auto& r : recognizers) owned.push_back(std::make_unique<FixedRecognizer>(std::move(r)));
    return result_of(engine(std::move(owned)).analyze(text, "en", options));
  }
};

// B is registered after A, so a full tie goes to A. In "equal scores and lengths: earlier start",
// A [2,12) and B [0,10) both have length 10 and score 0.5, so B wins by its start; empty spans at
// another span's edge survive because only strict overlap conflicts.
TEST_F(PipelineTest, OverlapsAreResolvedByScoreThenLengthThenStart) {
  struct Case {
    const char* what;
    std::vector<FixedRecognizer::Span> a, b;
    Result expected;
  };
  const Case cases[] = {
      {"higher score wins", {{0, 20, 0.5}}, {{5, 10, 0.9}}, {{"B", 5, 10, 0.9}}},
      {"higher score wins whatever the length", {{0, 20, 0.9}}, {{5, 10, 0.5}}, {{"A", 0, 20, 0.9}}},
      {"equal scores and lengths: earlier start", {{2, 12, 0.5}}, {{0, 10, 0.5}}, {{"B", 0, 10, 0.5}}},
      {"equal scores: longer wins", {{3, 13, 0.5}}, {{0, 8, 0.5}}, {{"A", 3, 13, 0.5}}},
      {"same span and score: earlier recognizer", {{4, 9, 0.5}}, {{4, 9, 0.5}}, {{"A", 4, 9, 0.5}}},
      {"touching spans both kept", {{0, 5, 0.5}}, {{5, 9, 0.9}}, {{"A", 0, 5, 0.5}, {"B", 5, 9, 0.9}}},
      {"ordered by position", {{10, 12, 0.9}}, {{0, 4, 0.1}}, {{"B", 0, 4, 0.1}, {"A", 10, 12, 0.9}}},
      {"same start: longer first", {{3, 5, 0.9}}, {{5, 5, 0.1}, {3, 3, 0.2}},
       {{"A", 3, 5, 0.9}, {"B", 3, 3, 0.2}, {"B", 5, 5, 0.1}}},
      {"empty span strictly inside is dropped", {{3, 7, 0.9}}, {{5, 5, 0.5}}, {{"A", 3, 7, 0.9}}},
      {"span holding a kept empty span is dropped", {{5, 5, 1.0}}, {{3, 7, 0.9}}, {{"A", 5, 5, 1.0}}},
  };
  // Each case builds a fresh engine, so no state carries over between cases.
  for (const Case& c : cases) {
    EXPECT_EQ(run({FixedRecognizer("A", c.a), FixedRecognizer("B", c.b)}), c.expected) << c.what;
  }
}

TEST_F(PipelineTest, NotANumberScoresNeverUpsetTheOrder) {
  // Not-a-number ties with everything; the sorts must still finish safely.
  std::vector<FixedRecognizer::Span> spans;
  // Starts run 0 to 36 and lengths 0 to 4, so every end stays within the 40-byte default text;
  // every third score is not a number.
  for (uint64_t i = 0; i < 200; ++i) {
    spans.push_back({i % 37, i % 37 + i % 5, i % 3 == 0 ? std::nan("") : 0.01 * static_cast<double>(i % 50)});
  }
  AnalyzeOptions options;
  // A threshold below every real score leaves not-a-number as the only thing to filter, so the
  // last check isolates how NaN meets the threshold.
  options.score_threshold = -1.0;
  Result r = run({FixedRecognizer("A", spans)}, options);
  for (size_t i = 1; i < r.size(); ++i) EXPECT_LE(std::get<1>(r[i - 1]), std::get<1>(r[i]));
  for (const auto& [type, start, end, score] : r) EXPECT_FALSE(std::isnan(score));  // threshold drops them
}

// Ranking, overlap removal and the final order against their plain
// reading: one list in registry order, std::stable_sort, a linear scan.
TEST_F(PipelineTest, SelectionAgreesWithPlainModel) {
  // A fixed seed makes every round reproducible; a failure names its round.
  std::mt19937 gen(2024);
  for (int round = 0; round < 300; ++round) {
    // The room, from 1 to 60, is both the text's length and the bound on every span, so all spans
    // lie inside the text.
    const uint64_t room = 1 + gen() % 60;
    std::vector<FixedRecognizer> recognizers;
    Result all;  // every span, in registry order
    for (const char* type : {"A", "B", "C"}) {
      std::vector<FixedRecognizer::Span> spans;
      for (int i = 0, n = static_cast<int>(gen() % 25); i < n; ++i) {
        const uint64_t start = gen() % room;
        // One span in four is empty; the rest are up to 8 bytes long, clipped at the room.
        const uint64_t end = std::min<uint64_t>(room, start + (gen() % 4 == 0 ? 0 : gen() % 9));
        // Scores come in quarter steps from 0 to 1, so ties are frequent and the length and start
        // tie-breaks are exercised; none falls below the default threshold.
        const double score = static_cast<double>(gen() % 5) / 4;
        spans.push_back({start, end, score});
        all.emplace_back(type, start, end, score);
      }
      recognizers.emplace_back(type, spans);
    }
    using Row = Result::value_type;
    // Score descending, then length descending, then start ascending; the stable sort keeps
    // registry order (A's, then B's, then C's, each as given) among full ties.
    std::stable_sort(all.begin(), all.end(), [](const Row& a, const Row& b) {
      const auto& [ta, sa, ea, a_score] = a;
      const auto& [tb, sb, eb, b_score] = b;
      if (a_score != b_score) return a_score > b_score;
      if (ea - sa != eb - sb) return ea - sa > eb - sb;
      return sa < sb;
    });
    Result expected;
    // Greedy selection: a row is kept only if it strictly overlaps no row already kept, so two
    // identical non-empty spans keep only the first, while two identical empty spans are both
    // kept.
    for (const Row& row : all) {
      bool overlaps = false;
      for (const Row& k : expected) {
        overlaps = overlaps || (std::get<1>(k) < std::get<2>(row) && std::get<1>(row) < std::get<2>(k));
      }
      if (!overlaps) expected.push_back(row);
    }
    // Output order is start ascending and then the longer span first, with ranking order kept
    // among equal spans.
    std::stable_sort(expected.begin(), expected.end(), [](const Row& a, const Row& b) {
      if (std::get<1>(a) != std::get<1>(b)) return std::get<1>(a) < std::get<1>(b);
      return std::get<2>(a) > std::get<2>(b);
    });
    ASSERT_EQ(run(recognizers, {}, std::string(room, 'x')), expected) << "round " << round;
  }
}

TEST_F(PipelineTest, Threshold) {
  // Scores on either side of 0.5 show that the threshold is inclusive: 0.5 stays, 0.49 goes.
  std::vector<FixedRecognizer::Span> spans = {{0, 1, 0.49}, {2, 3, 0.5}, {4, 5, 0.7}};
  AnalyzeOptions half;
  half.score_threshold = 0.5;
  EXPECT_EQ(run({FixedRecognizer("A", spans)}, half), (Result{{"A", 2, 3, 0.5}, {"A", 4, 5, 0.7}}));
  AnalyzeOptions nan;
  // With a not-a-number threshold no score passes, so nothing is returned.
  nan.score_threshold = std::nan("");
  EXPECT_TRUE(run({FixedRecognizer("A", spans)}, nan).empty());
  // Under the default options a score of exactly 0.0 stays and a not-a-number score is dropped.
  EXPECT_EQ(run({FixedRecognizer("A", {{0, 1, std::nan("")}, {2, 3, 0.0}})}),
            (Result{{"A", 2, 3, 0.0}}));  // default threshold 0.0
}

TEST_F(PipelineTest, RequestedTypesSelectRecognizers) {
  auto a = std::make_unique<FixedRecognizer>("A", std::vector<FixedRecognizer::Span>{{0, 1, 0.5}});
  auto b = std::make_unique<FixedRecognizer>("B", std::vector<FixedRecognizer::Span>{{2, 3, 0.5}});
  // Raw pointers are taken before ownership moves into the engine, so the call counters can be
  // read afterwards.
  FixedRecognizer* a_ptr = a.get();
  FixedRecognizer* b_ptr = b.get();
  std::vector<std::unique_ptr<Recognizer>> owned;
  owned.push_back(std::move(a));
  owned.push_back(std::move(b));
  AnalyzerEngine e = engine(std::move(owned));

  AnalyzeOptions none;
  // An empty list, unlike an unset one, asks for nothing: no recognizer runs, and the zero call
  // count below confirms it.
  none.entities = std::vector<std::string>{};
  EXPECT_TRUE(e.analyze("text", "en", none).empty());
  AnalyzeOptions unknown;
  unknown.entities = std::vector<std::string>{"NOPE"};
  EXPECT_TRUE(e.analyze("text", "en", unknown).empty());
  EXPECT_EQ(a_ptr->calls + b_ptr->calls, 0);

  AnalyzeOptions only_b;
  // The unknown name is ignored; B is called with only the entity it supports and with a non-null
  // NLP output.
  only_b.entities = std::vector<std::string>{"B", "NOPE"};
  EXPECT_EQ(result_of(e.analyze("text", "en", only_b)), (Result{{"B", 2, 3, 0.5}}));
  EXPECT_EQ(a_ptr->calls, 0);
  EXPECT_EQ(b_ptr->last_entities, (std::vector<std::string>{"B"}));
  EXPECT_NE(b_ptr->last_nlp, nullptr);
}

TEST_F(PipelineTest, LentRecognizers) {
  std::vector<std::unique_ptr<Recognizer>> owned;
  owned.push_back(std::make_unique<FixedRecognizer>("A", std::vector<FixedRecognizer::Span>{{0, 1, 0.5}}));
  AnalyzerEngine e = engine(std::move(owned));
  // Lent recognizers stay owned by the test. L runs because its language matches; M does not run
  // even though it claims every language.
  FixedRecognizer same_language("L", {{2, 3, 0.5}}, "en", false);
  FixedRecognizer other_language("M", {{4, 5, 0.5}}, "de", true);
  // The text is 17 bytes, so [3,99) runs past its end and [7,5) is reversed; both are dropped
  // despite their high score.
  FixedRecognizer off_text("N", {{3, 99, 0.9}, {7, 5, 0.9}});
  AnalyzeOptions options;
  options.extra_recognizers = {&same_language, &other_language, &off_text};
  EXPECT_EQ(result_of(e.analyze("text with é here", "en", options)),
            (Result{{"A", 0, 1, 0.5}, {"L", 2, 3, 0.5}}));
  EXPECT_EQ(other_language.calls, 0);  // its language differs: never run
  // A span off the text's character boundaries is dropped too.
  FixedRecognizer mid_char("P", {{11, 12, 0.9}});
  options.extra_recognizers = {&mid_char};
  EXPECT_EQ(result_of(e.analyze("text with é here", "en", options)), (Result{{"A", 0, 1, 0.5}}));
}

TEST_F(PipelineTest, SupportedEntities) {
  std::vector<std::unique_ptr<Recognizer>> owned;
  // The names are sorted byte-wise, so uppercase comes before lowercase, and the duplicate "B" is
  // reported once. Z is German-only, so it appears only for "de".
  owned.push_back(std::make_unique<FixedRecognizer>("b", std::vector<FixedRecognizer::Span>{}));
  owned.push_back(std::make_unique<FixedRecognizer>("B", std::vector<FixedRecognizer::Span>{}));
  owned.push_back(std::make_unique<FixedRecognizer>("BA", std::vector<FixedRecognizer::Span>{}));
  owned.push_back(std::make_unique<FixedRecognizer>("B", std::vector<FixedRecognizer::Span>{}));
  owned.push_back(std::make_unique<FixedRecognizer>("Z", std::vector<FixedRecognizer::Span>{}, "de", false));
  AnalyzerEngine e = engine(std::move(owned));
  EXPECT_EQ(e.supported_entities("en"), (std::vector<std::string>{"B", "BA", "b"}));
  EXPECT_EQ(e.supported_entities("de"), (std::vector<std::string>{"B", "BA", "Z", "b"}));
}

TEST_F(PipelineTest, AllowListExact) {
  // Each span's lowered text must equal an entry: "WORLD" lowers to "world" and is dropped, while
  // "hell" does not remove "hello".
  std::string text = "Hello WORLD hello world";
  AnalyzeOptions options;
  options.allow_list = {"world", "hell"};
  EXPECT_EQ(run({FixedRecognizer("A", {{0, 5, 0.5}, {6, 11, 0.5}, {12, 17, 0.5}})}, options, text),
            (Result{{"A", 0, 5, 0.5}, {"A", 12, 17, 0.5}}));
  // Full lower-casing, final sigma included.
  options.allow_list = {"\u039F\u0394\u039F\u03A3"};  // capital sigma at the end
  // The span covers all eight bytes of the four two-byte letters. It is allowed only if lowering
  // the capital entry turns its final capital sigma into the final small sigma.
  EXPECT_TRUE(run({FixedRecognizer("A", {{0, 8, 0.5}})}, options, "\u03BF\u03B4\u03BF\u03C2").empty());
}

TEST_F(PipelineTest, AllowListRegex) {
  // The entry "(" does not compile and is skipped rather than failing the call; "ab[c]" removes
  // [0,3).
  std::string text = "abc abd";
  AnalyzeOptions options;
  options.allow_list_mode = AllowListMode::kRegex;
  options.allow_list = {"(", "ab[c]"};
  EXPECT_EQ(run({FixedRecognizer("A", {{0, 3, 0.5}, {4, 7, 0.5}})}, options, text),
            (Result{{"A", 4, 7, 0.5}}));
  // Only the entry's first match counts, even when a later one covers the text.
  options.allow_list = {"a|abd"};
  // The first match of "a|abd" in "abd" is just "a", which does not cover the span, so the span
  // stays.
  EXPECT_EQ(run({FixedRecognizer("A", {{4, 7, 0.5}})}, options, text), (Result{{"A", 4, 7, 0.5}}));
  options.allow_list = {};
  EXPECT_EQ(run({FixedRecognizer("A", {{4, 7, 0.5}})}, options, text).size(), 1u);
  // An entry too large for one call is skipped like one that does not compile.
  options.allow_list = {std::string(Regex::kMaxCallPatternBytes + 1, 'a'), "abd"};
  EXPECT_TRUE(run({FixedRecognizer("A", {{4, 7, 0.5}})}, options, text).empty());
  // The whole entry is 8 bytes over the limit, so it is skipped like the oversized entry above,
  // and its "abd" alternative never applies.
  options.allow_list = {"(?:" + std::string(Regex::kMaxCallPatternBytes, 'a') + ")|abd"};
  EXPECT_EQ(run({FixedRecognizer("A", {{4, 7, 0.5}})}, options, text).size(), 1u);
}

TEST_F(PipelineTest, StageByLanguageWithFallback) {
  auto star = std::make_unique<RecordingStage>("star");
  auto german = std::make_unique<RecordingStage>("de");
  RecordingStage* star_ptr = star.get();
  RecordingStage* german_ptr = german.get();
  std::map<std::string, std::unique_ptr<NlpEngine>> stages;
  // "de" is an exact key; "DE" finds no exact key and falls back to "*", which receives the string
  // unchanged.
  stages.emplace("*", std::move(star));
  stages.emplace("de", std::move(german));
  AnalyzerEngine e({}, std::move(stages));
  e.analyze("x", "de", {});
  EXPECT_EQ(german_ptr->seen, "de:de");
  e.analyze("x", "DE", {});
  EXPECT_EQ(star_ptr->seen, "star:DE");

  // With no stages at all, analyze throws InternalFault instead of returning.
  AnalyzerEngine bare({}, {});
  try {
    bare.analyze("x", "en", {});
    FAIL() << "no fault";
  } catch (const InternalFault& fault) {
    EXPECT_STREQ(fault.what(), "a default NLP engine is always present");
  }
}

TEST_F(PipelineTest, IllFormedTextYieldsNothing) {
  // The trailing 0xFF byte makes the text ill-formed, and nothing is reported even though [0,1)
  // lies in its well-formed start.
  EXPECT_TRUE(run({FixedRecognizer("A", {{0, 1, 0.5}})}, {}, "ab\xff").empty());
}

}  // namespace
}  // namespace maradune::analyzer
