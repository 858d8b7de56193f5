/*
 * Runs the supplied load function and hands its result to a bridge, which then owns it.
 */
#include "pipeline/TransformersLoader.h"

#include "pipeline/TokenizerBridge.h"

namespace quellmar {

std::unique_ptr<platform::Tokenizer> TransformersLoader::load(const std::filesystem::path& modelFolder) const {
  return std::make_unique<TokenizerBridge>(loadTokenizer(modelFolder));
}

}  // namespace quellmar
