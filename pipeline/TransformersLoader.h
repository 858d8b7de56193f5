#pragma once

#include "platform/llm/Tokenizer.h"

namespace quellmar {

// The runtime's tokenizer loader over the tokenizer library: the model
// folder's tokenizer, loaded strictly by the library's `loadTokenizer`,
// behind a TokenizerBridge.
struct TransformersLoader final : platform::TokenizerLoader {
  using LibraryLoad = std::unique_ptr<platform::Tokenizer> (*)(const std::filesystem::path& modelFolder);

  explicit TransformersLoader(LibraryLoad loadTokenizer) : loadTokenizer(loadTokenizer) {}

  // Throws the library's errors unchanged.
  std::unique_ptr<platform::Tokenizer> load(const std::filesystem::path& modelFolder) const override;

  LibraryLoad loadTokenizer;
};

}  // namespace quellmar
