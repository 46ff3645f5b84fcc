// The engine's shortcuts against the plain path on generated texts: every
// result must be the same, detection for detection.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "default_engine.h"
#include "maradune/analyzer/analyzer_engine.h"
#include "multiscript_text.h"
#include "pattern_recognizer.h"
#include "phone_recognizer.h"
#include "reference_engine.h"

namespace maradune::analyzer {
namespace {

using Row = std::tuple<std::string, uint64_t, uint64_t, uint64_t>;

// What leaves the engine: type, span and score (compared bit for bit).
std::vector<Row> rows(const std::vector<Detection>& found) {
  std::vector<Row> out;
  for (const Detection& d : found) {
    uint64_t score_bits;
    std::memcpy(&score_bits, &d.score, sizeof score_bits);
    out.emplace_back(d.entity_type, d.start, d.end, score_bits);
  }
  return out;
}

struct Call {
  const char* name;
  const char* language;
  AnalyzeOptions options;
};

// A recognizer lent to calls, on a built-in pattern.
const Recognizer& lent_recognizer() {
  static const PatternRecognizer* lent = [] {
    std::vector<Pattern> patterns;
    patterns.emplace_back("Numeric date", R"(\b\d{1,2}[/\-.]\d{1,2}[/\-.]\d{2,4}\b)", 0.95);
    return new PatternRecognizer("LentDates", "LENT_DATE", std::move(patterns));
  }();
  return *lent;
}

std::vector<Call> calls() {
  std::vector<Call> calls(6);
  calls[0] = {"defaults", "en", {}};
  calls[1] = {"some types", "en", {}};
  calls[1].options.entities = std::vector<std::string>{"CREDIT_CARD", "US_SSN", "EMAIL_ADDRESS",
                                                       "PHONE_NUMBER", "NOT_A_TYPE", "UK_NHS"};
  calls[2] = {"no phone numbers", "de", {}};
  calls[2].options.entities = std::vector<std::string>{};
  calls[3] = {"context and threshold", "en", {}};
  calls[3].options.context = {"card", "iban", "phone"};
  calls[3].options.score_threshold = 0.4;
  calls[4] = {"no types", "en", {}};
  calls[4].options.entities = std::vector<std::string>{};
  calls[5] = {"lent recognizer", "en", {}};
  calls[5].options.extra_recognizers = {&lent_recognizer()};
  return calls;
}

// Runs every call on `text` through both engines, which must agree, and
// adds the reference's detections to *detections.
void expect_agree(const AnalyzerEngine& fast, const AnalyzerEngine& plain,
                  const std::vector<Call>& cases, const std::string& text, size_t* detections) {
  for (const Call& call : cases) {
    std::vector<Row> want = rows(plain.analyze(text, call.language, call.options));
    ASSERT_EQ(rows(fast.analyze(text, call.language, call.options)), want)
        << call.name << " on «" << text << "»";
    *detections += want.size();
  }
}

TEST(EngineDifferentialTest, ShortcutsChangeNoResult) {
  const AnalyzerEngine fast;
  const std::unique_ptr<AnalyzerEngine> plain = reference_engine();
  std::vector<Call> cases = calls();
  // Every type but phone numbers, so the pattern recognizers weigh in.
  for (const std::string& type : fast.supported_entities("en")) {
    if (type != "PHONE_NUMBER") cases[2].options.entities->push_back(type);
  }
  ASSERT_EQ(fast.supported_entities("en"), plain->supported_entities("en"));

  testing::MultiscriptText generator(0x5eed);
  const testing::MultiscriptText::Mix kMixes[] = {
      {}, {.digits = false}, {.entities = false}, {.noise = false}};
  size_t detections = 0;
  for (int i = 0; i < 240; ++i) {
    const auto& mix = kMixes[i % std::size(kMixes)];
    const std::string text = generator.paragraph(i % 40 == 0 ? 20000 : 60 + (i * 37) % 900, mix);
    ASSERT_NO_FATAL_FAILURE(expect_agree(fast, *plain, cases, text, &detections));
  }
  // The texts must give the comparison something to compare.
  EXPECT_GT(detections, 2000u);
}

// Values the built-in patterns take, put at the text's edges and next to
// one another at every gap from touching to well apart, glued to
// characters of one to four bytes: the patterns that need a digit are
// searched only near digits, and these put matches at those windows'
// edges, in windows that merge, and in windows just apart.
TEST(EngineDifferentialTest, ValuesAtDigitWindowEdges) {
  const AnalyzerEngine fast;
  const std::unique_ptr<AnalyzerEngine> plain = reference_engine();
  const std::vector<Call> cases = calls();
  static constexpr const char* kValues[] = {
      "4111 1111 1111 1111", "078-05-1120",   "192.168.0.1",       "GB82 WEST 1234 5698 7654 32",
      "2024-01-31",          "31/12/1999",    "+44 20 7946 0958",  "(212) 555-0147",
      "1HGCM82633A004352",   "DE89370400440532013000", "490154203237518", "AB 12 34 56 C",
      "2001:db8::1",         "K1A 0B1",       "\u0661\u0662\u0663-\u0664\u0665-\u0666\u0667\u0668\u0669"};
  static constexpr const char* kGlue[] = {"", " ", "x", "é", "東", "\U0001F600", "\u00A0", "-", "7", "."};
  uint64_t state = 0x77696e646f7773;
  auto below = [&state](uint64_t n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return (state >> 33) % n;
  };
  size_t detections = 0;
  for (int i = 0; i < 500; ++i) {
    std::string text = kGlue[below(std::size(kGlue))];
    text += kValues[below(std::size(kValues))];
    const uint64_t gap = below(48);
    for (uint64_t g = 0; g < gap; ++g) text += below(3) == 0 ? kGlue[below(std::size(kGlue))] : " ";
    text += kValues[below(std::size(kValues))];
    text += kGlue[below(std::size(kGlue))];
    ASSERT_NO_FATAL_FAILURE(expect_agree(fast, *plain, cases, text, &detections));
  }
  EXPECT_GT(detections, 1000u);
}

// One engine serves several threads at once, each seeing the plain path's
// results.
TEST(EngineDifferentialTest, ThreadsShareOneEngine) {
  const AnalyzerEngine fast;
  const std::unique_ptr<AnalyzerEngine> plain = reference_engine();
  AnalyzeOptions options;
  options.entities = std::vector<std::string>{"CREDIT_CARD", "EMAIL_ADDRESS", "US_SSN", "IBAN_CODE",
                                              "DATE_TIME", "IP_ADDRESS", "UK_NHS", "URL"};
  testing::MultiscriptText generator(4242);
  std::vector<std::string> texts;
  std::vector<std::vector<Row>> want;
  for (int i = 0; i < 48; ++i) {
    texts.push_back(generator.paragraph(300, {}));
    want.push_back(rows(plain->analyze(texts.back(), "en", options)));
  }
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (size_t t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (size_t k = 0; k < texts.size(); ++k) {
        const size_t i = (k + t * 12) % texts.size();
        if (rows(fast.analyze(texts[i], "en", options)) != want[i]) ++mismatches;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
}

// A caller's own recognizer: reports one detection per token the stage
// gave it, so that it fails if it is not run through its own analyze() or
// does not see the stage's tokens.
class TokenCounter : public Recognizer {
 public:
  explicit TokenCounter(std::string language) : language_(std::move(language)) {}
  const std::string& name() const override { return name_; }
  std::vector<std::string> supported_entities() const override { return {"TOKENS"}; }
  const std::string& language() const override { return language_; }
  bool applies_to_all_languages() const override { return false; }
  std::vector<Detection> analyze(std::string_view /*text*/,
                                 const std::vector<std::string>& entities,
                                 const NlpOutput* nlp) const override {
    std::vector<Detection> found;
    if (entities != std::vector<std::string>{"TOKENS"} || nlp == nullptr) return found;
    for (const Token& t : nlp->tokens) {
      Detection& d = found.emplace_back();
      d.entity_type = "TOKENS";
      d.start = t.start;
      d.end = t.end;
      d.score = 0.5;
    }
    return found;
  }

 private:
  std::string name_ = "TokenCounter";
  std::string language_;
};

// The engine learns its registry once, at construction; a recognizer of
// the caller's, registered or lent, runs through its own analyze() with
// the stage's tokens, and only for its own language.
TEST(EngineDifferentialTest, CallersRecognizersRunThroughTheirOwnAnalyze) {
  const std::string text = "no digits here";
  const TokenCounter lent_en("en");
  const TokenCounter lent_de("de");
  AnalyzeOptions lending;
  lending.extra_recognizers = {&lent_en, &lent_de};
  const std::vector<std::tuple<uint64_t, uint64_t>> kTokens = {{0, 2}, {3, 9}, {10, 14}};
  auto spans = [](const std::vector<Detection>& found) {
    std::vector<std::tuple<uint64_t, uint64_t>> out;
    for (const Detection& d : found) {
      EXPECT_EQ(d.entity_type, "TOKENS");
      out.emplace_back(d.start, d.end);
    }
    return out;
  };
  EXPECT_TRUE(AnalyzerEngine().analyze(text, "en", {}).empty());
  EXPECT_EQ(spans(AnalyzerEngine().analyze(text, "en", lending)), kTokens);

  auto with = [](std::unique_ptr<Recognizer> extra) {
    std::vector<std::unique_ptr<Recognizer>> recognizers = default_recognizers();
    recognizers.push_back(std::move(extra));
    return AnalyzerEngine(std::move(recognizers), default_nlp_engines());
  };
  AnalyzerEngine registered = with(std::make_unique<TokenCounter>("en"));
  EXPECT_EQ(spans(registered.analyze(text, "en", {})), kTokens);
  // The built-in recognizers still serve the language it names.
  const std::vector<Detection> mail = registered.analyze("mail a@b.cd", "en", {});
  ASSERT_FALSE(mail.empty());
  EXPECT_EQ(mail.back().entity_type, "EMAIL_ADDRESS");
  EXPECT_TRUE(registered.analyze(text, "de", {}).empty());
  AnalyzeOptions tokens_only;
  tokens_only.entities = std::vector<std::string>{"TOKENS"};
  EXPECT_EQ(spans(registered.analyze(text, "en", tokens_only)), kTokens);
  EXPECT_EQ(registered.supported_entities("en").size(),
            reference_engine()->supported_entities("en").size() + 1);
  EXPECT_EQ(registered.supported_entities("de").size(),
            reference_engine()->supported_entities("de").size());

  // A pattern none of the built-in ones is searched in the whole text.
  std::vector<Pattern> patterns;
  patterns.emplace_back("words", R"(\bdigits\b)", 0.7);
  AnalyzerEngine words =
      with(std::make_unique<PatternRecognizer>("Words", "WORDS", std::move(patterns)));
  std::vector<Detection> found = words.analyze(text, "en", {});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].entity_type, "WORDS");
  EXPECT_EQ(found[0].start, 3u);

  AnalyzerEngine moved = std::move(words);
  EXPECT_EQ(moved.analyze(text, "en", {}).size(), 1u);
}

}  // namespace
}  // namespace maradune::analyzer
