#include "platform/tokenizers/linux/TokenizerLibrary.h"

#include "platform/llm/ModelRuntimeError.h"
#include "platform/llm/linux/LlamaModelFile.h"
#include "platform/tokenizers/TokenizerError.h"
#include "platform/tokenizers/linux/LlamaTokenizer.h"

namespace quellmar::platform {

// The tokenizer files become the vocabulary of the folder's model file
// (findModelFile), which llama.cpp loads without the weights.
std::unique_ptr<Tokenizer> loadTokenizer(const std::filesystem::path& modelFolder) {
  try {
    return std::make_unique<LlamaTokenizer>(loadLlamaModel(findModelFile(modelFolder), LlamaWeights::vocabularyOnly));
  } catch (const ModelRuntimeError& error) {
    throw TokenizerError(TokenizerErrorKind::invalidTokenizer, error.detail());
  }
}

}  // namespace quellmar::platform
