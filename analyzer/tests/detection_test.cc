#include "maradune/analyzer/detection.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "maradune/analyzer/analyzer_engine.h"

namespace maradune::analyzer {
namespace {

// Detections share their recognizer's texts, and a caller may keep them
// after the engine is gone: every shared text must still be there (the
// sanitizer build catches a read of freed memory).
TEST(DetectionTest, OutlivesItsEngine) {
  std::vector<Detection> found;
  {
    auto engine = std::make_unique<AnalyzerEngine>();
    found = engine->analyze("Call 212-555-0147 or mail jane.doe@example.com today", "en", {});
  }
  ASSERT_EQ(found.size(), 2u);
  const Detection& phone = found[0];
  EXPECT_EQ(phone.entity_type, "PHONE_NUMBER");
  EXPECT_EQ(phone.context.size(), 7u);
  EXPECT_EQ(phone.context.get()[0], "phone");
  ASSERT_TRUE(phone.explanation && phone.explanation->note);
  EXPECT_EQ(*phone.explanation->note, "validated as a US phone number");
  EXPECT_EQ(phone.explanation->recognizer_name, "PhoneRecognizer");
  EXPECT_EQ(phone.explanation->context_word, "call");
  const Detection& mail = found[1];
  EXPECT_EQ(mail.entity_type, "EMAIL_ADDRESS");
  ASSERT_TRUE(mail.explanation && mail.explanation->pattern_name && mail.explanation->pattern_text);
  EXPECT_EQ(mail.explanation->recognizer_name, "EmailRecognizer");
  EXPECT_FALSE(mail.explanation->pattern_text->empty());
  EXPECT_TRUE(mail.metadata.empty());
}

// Detections made alike share one explanation; raising one by context
// gives it its own, and neither its twin nor later calls see the change.
TEST(DetectionTest, RaisingOneDetectionLeavesItsTwinsAlone) {
  const AnalyzerEngine engine;
  const std::string text =
      "Phone: 212-555-0147. Nothing relevant in these several words 212-555-0147";
  const std::vector<Detection> found = engine.analyze(text, "en", {});
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].score, 1.0);
  EXPECT_EQ(found[0].explanation->score, 1.0);
  EXPECT_EQ(found[0].explanation->context_word, "phone");
  EXPECT_EQ(found[1].score, 0.75);
  EXPECT_EQ(found[1].explanation->score, 0.75);
  EXPECT_FALSE(found[1].explanation->context_word.has_value());
  EXPECT_EQ(found[1].explanation->context_gain, 0.0);
  const std::vector<Detection> again = engine.analyze("212-555-0147", "en", {});
  ASSERT_EQ(again.size(), 1u);
  EXPECT_FALSE(again[0].explanation->context_word.has_value());
  EXPECT_EQ(again[0].explanation->score, 0.75);
}

// Holders copied and dropped on several threads at once release the value
// exactly once, whichever thread is last.
TEST(DetectionTest, SharedTextsCrossThreads) {
  for (int round = 0; round < 20; ++round) {
    Detection d;
    d.entity_type = std::string(40, 'T');
    d.context = std::vector<std::string>{"phone", "number"};
    std::vector<std::thread> threads;
    std::vector<Detection> copies(8, d);
    d = Detection();
    for (Detection& copy : copies) {
      threads.emplace_back([c = std::move(copy)]() mutable {
        for (int i = 0; i < 1000; ++i) {
          Detection again = c;
          ASSERT_EQ(again.context.size(), 2u);
        }
        c = Detection();
      });
    }
    for (std::thread& t : threads) t.join();
  }
}

TEST(DetectionTest, EmptyHoldersReadAsEmptyValues) {
  const Detection d;
  EXPECT_TRUE(d.entity_type.empty());
  EXPECT_EQ(d.entity_type, "");
  EXPECT_TRUE(d.context.empty());
  EXPECT_TRUE(d.metadata.empty());
  Detection moved_from;
  moved_from.entity_type = "X";
  Detection taker = std::move(moved_from);
  EXPECT_EQ(taker.entity_type, "X");
  EXPECT_TRUE(moved_from.entity_type.empty());  // NOLINT(bugprone-use-after-move)
}

}  // namespace
}  // namespace maradune::analyzer
