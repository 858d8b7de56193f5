#pragma once

#include "platform/llm/Tokenizer.h"

namespace quellmar {

// The runtime's tokenizer loader over the tokenizer library: the model
// folder's tokenizer, loaded strictly, behind a TokenizerBridge. Holds
// nothing.
struct TransformersLoader final : platform::TokenizerLoader {
  // Throws the library's errors unchanged.
  std::unique_ptr<platform::Tokenizer> load(const std::filesystem::path& modelFolder) const override;
};

}  // namespace quellmar
