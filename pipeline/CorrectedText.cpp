/*
 * Describes to the on-device model the one text field of its reply and reads that field back, both
 * through one key so that they cannot drift apart.
 */
#include "pipeline/CorrectedText.h"

namespace quellmar {

namespace {
constexpr const char* textProperty = "text";
}

platform::GenerationSchema CorrectedText::generationSchema() {
  return {.description = std::nullopt,
          .properties = {{textProperty,
                          "The text with only spelling, punctuation, capitalisation and spacing corrected."}}};
}

CorrectedText CorrectedText::fromGeneratedContent(const platform::GeneratedContent& content) {
  return {content.string(textProperty)};
}

}  // namespace quellmar
