/*
 * Checks that NerRecognizer turns the entities of an NlpOutput into detections. Known labels map
 * to five entity types and unknown labels are skipped. Only requested types are reported, compared
 * case-sensitively. A null or built-in NLP output yields nothing, and spans that are not byte
 * ranges of the text, on character boundaries, are dropped.
 */
#include "ner_recognizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "default_nlp_engine.h"

namespace maradune::analyzer {
namespace {

NlpEntity entity(std::string label, uint64_t start, uint64_t end, double score) {
  return NlpEntity{std::move(label), start, end, score};
}

// Listed in the order supported_entities() must return.
const std::vector<std::string> kAllTypes = {"DATE_TIME", "LOCATION", "NRP", "ORGANIZATION",
                                            "PERSON"};

TEST(NerRecognizerTest, Identity) {
  NerRecognizer r;
  EXPECT_EQ(r.name(), "NerRecognizer");
  EXPECT_EQ(r.language(), "en");
  EXPECT_TRUE(r.applies_to_all_languages());
  EXPECT_EQ(r.supported_entities(), kAllTypes);
}

TEST(NerRecognizerTest, MapsKnownLabelsAndSkipsOthers) {
  const std::string text = "Paris and John went to Acme";
  NlpOutput nlp;
  // The lowercase "person" and the unknown "CITY" both map to nothing, so only the GPE span is
  // reported.
  nlp.entities = {entity("GPE", 0, 5, 0.85), entity("person", 10, 14, 0.9),
                  entity("CITY", 0, 5, 0.7)};
  std::vector<Detection> got = NerRecognizer().analyze(text, {"LOCATION", "PERSON"}, &nlp);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].entity_type, "LOCATION");
  EXPECT_EQ(got[0].start, 0u);
  EXPECT_EQ(got[0].end, 5u);
  EXPECT_EQ(got[0].score, 0.85);
  EXPECT_TRUE(got[0].context.empty());
  EXPECT_FALSE(got[0].explanation.has_value());
  // The only metadata is the recognizer's name, and context and explanation stay empty.
  EXPECT_EQ(got[0].metadata,
            (std::map<std::string, std::string>{{"recognizer_name", "NerRecognizer"}}));
}

// Each entity type with the labels that map to it; one detection per
// entity, in entity order.
TEST(NerRecognizerTest, EveryLabelMapsToItsType) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> labels_by_type = {
      {"PERSON", {"PERSON", "PER"}},
      {"LOCATION", {"LOC", "LOCATION", "GPE"}},
      {"ORGANIZATION", {"ORG", "ORGANIZATION"}},
      {"NRP", {"NORP"}},
      {"DATE_TIME", {"DATE", "TIME"}},
  };
  const std::string text = "0123456789";
  NlpOutput nlp;
  std::vector<std::string> expected_types;
  for (const auto& [type, labels] : labels_by_type) {
    for (const std::string& label : labels) {
      // Each entity spans one byte at its own index; the ten labels fit the ten bytes of the text
      // exactly, so every span is valid.
      const uint64_t at = nlp.entities.size();
      nlp.entities.push_back(entity(label, at, at + 1, 0.5));
      expected_types.push_back(type);
    }
  }
  std::vector<Detection> got = NerRecognizer().analyze(text, kAllTypes, &nlp);
  ASSERT_EQ(got.size(), expected_types.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].entity_type, expected_types[i]) << nlp.entities[i].label;
    // Start equal to the index shows that detections keep the order of the entities.
    EXPECT_EQ(got[i].start, i);
  }
}

TEST(NerRecognizerTest, RequestedListFilters) {
  const std::string text = "Acme at noon";
  NlpOutput nlp;
  nlp.entities = {entity("ORG", 0, 4, 0.6), entity("TIME", 8, 12, 0.6)};
  NerRecognizer r;
  EXPECT_TRUE(r.analyze(text, {}, &nlp).empty());
  // "organization" does not match ORGANIZATION, and an empty request reports nothing.
  EXPECT_TRUE(r.analyze(text, {"PHONE_NUMBER", "organization"}, &nlp).empty());
  std::vector<Detection> got = r.analyze(text, {"DATE_TIME"}, &nlp);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].start, 8u);
}

TEST(NerRecognizerTest, NoOutputOrBuiltInStageGivesNothing) {
  NerRecognizer r;
  EXPECT_TRUE(r.analyze("John Smith in Paris", kAllTypes, nullptr).empty());
  // The default engine's output for this text gives the recognizer nothing to report.
  NlpOutput nlp = DefaultNlpEngine().process("John Smith in Paris", "en");
  EXPECT_TRUE(r.analyze("John Smith in Paris", kAllTypes, &nlp).empty());
}

// A stage's span that is not a span of the text is not reported: the
// pipeline cuts the text at detection offsets.
TEST(NerRecognizerTest, SpansOutsideTheTextAreDropped) {
  const std::string text = "Zoë Paris";  // "ë" occupies bytes 2 and 3
  NlpOutput nlp;
  // Kept: 0-4 "Zoë", 5-10 "Paris", and the empty span 10-10 at the end. Dropped: 0-3 and 3-10,
  // which split "ë"; 5-11, which passes the end; and 9-5, which is reversed.
  nlp.entities = {entity("PERSON", 0, 4, 0.5), entity("PERSON", 0, 3, 0.5),
                  entity("GPE", 5, 10, 0.5),   entity("GPE", 5, 11, 0.5),
                  entity("GPE", 9, 5, 0.5),    entity("GPE", 10, 10, 0.5),
                  entity("GPE", 3, 10, 0.5)};
  std::vector<Detection> got = NerRecognizer().analyze(text, kAllTypes, &nlp);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].end, 4u);
  EXPECT_EQ(got[1].start, 5u);
  EXPECT_EQ(got[1].end, 10u);
  EXPECT_EQ(got[2].start, 10u);
}

}  // namespace
}  // namespace maradune::analyzer
