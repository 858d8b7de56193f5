/*
 * Pins the schema a generated reply must fit and the way back: the schema decodes the JSON, then
 * fromGeneratedContent builds the CorrectedText.
 */
#include "pipeline/CorrectedText.h"

#include "platform/systemmodel/GenerationError.h"

#include <gtest/gtest.h>

namespace quellmar {
namespace {

TEST(CorrectedText, HasOneDescribedTextPropertyAndNoTypeDescription) {
  const auto schema = CorrectedText::generationSchema();
  EXPECT_EQ(schema.description, std::nullopt);
  ASSERT_EQ(schema.properties.size(), 1u);
  EXPECT_EQ(schema.properties[0].name, "text");
  EXPECT_EQ(schema.properties[0].description,
            "The text with only spelling, punctuation, capitalisation and spacing corrected.");
}

TEST(CorrectedText, IsReadBackExactlyAsTheModelWroteIt) {
  const auto schema = CorrectedText::generationSchema();
  // The outer spaces and the quotes must survive, so neither step may trim the reply.
  EXPECT_EQ(CorrectedText::fromGeneratedContent(schema.decode(R"({"text": " \"The meeting\" "})")),
            CorrectedText{u" \"The meeting\" "});
  // JSON without the expected property throws instead of giving an empty text.
  EXPECT_THROW(schema.decode(R"({"corrected": "The meeting"})"), platform::GenerationError);
}

}  // namespace
}  // namespace quellmar
