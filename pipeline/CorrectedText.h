#pragma once

#include "platform/systemmodel/GenerationSchema.h"

#include <string>

namespace quellmar {

// The reply the on-device model must give for a chunk: the corrected text.
struct CorrectedText {
  std::u16string text;

  static platform::GenerationSchema generationSchema();
  static CorrectedText fromGeneratedContent(const platform::GeneratedContent& content);

  bool operator==(const CorrectedText&) const = default;
};

}  // namespace quellmar
