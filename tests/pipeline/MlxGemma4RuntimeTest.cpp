/*
 * Writes a tiny Gemma 4 model to disk, loads it through llama.cpp with the tokenizer from the same
 * folder, and checks that repeated generation gives one and the same non-empty reply.
 */
#include <gtest/gtest.h>

#include "platform/llm/fake/TinyMlxModel.h"
#include "platform/llm/linux/LlamaModelContainer.h"
#include "platform/llm/linux/LlamaModelFile.h"
#include "pipeline/TransformersLoader.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace quellmar::platform {
namespace {

TEST(MlxGemma4Runtime, TheRepackLoadsInLlamaCppAndGeneratesGreedilyTheSameReplyEachTime) {
  TemporaryFolder model;
  TemporaryFolder cache;
  // Set before the model file is looked up, so whatever follows XDG_CACHE_HOME stays in the
  // temporary folder.
  ScopedEnvironment cacheHome{"XDG_CACHE_HOME", cache.path().string()};
  writeTinyGemma4Model(model.path());
  const LlamaModelContainer container({"test/gemma4", ""},
                                      loadLlamaModel(findModelFile(model.path()), LlamaWeights::load),
                                      TransformersLoader().load(model.path()), 1);

  const std::vector<ChatMessage> conversation{{"system", "Fix the text."}, {"user", "the theme of the day"}};
  GenerateParameters parameters;
  parameters.maxTokens = 16;
  const auto first = container.generate(conversation, parameters, {});
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(container.generate(conversation, parameters, {}), first);
  // Feeding the prompt in steps of 3 must not change the reply.
  parameters.prefillStepSize = 3;
  EXPECT_EQ(container.generate(conversation, parameters, {}), first);
}

}  // namespace
}  // namespace quellmar::platform
