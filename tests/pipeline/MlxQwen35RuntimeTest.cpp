/*
 * Takes a tiny Qwen3.5 model from disk through llama.cpp and generates three times from one
 * container, expecting the same reply each time, whatever the prompt step size.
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

TEST(MlxQwen35Runtime, TheRepackLoadsInLlamaCppAndGeneratesGreedilyTheSameReplyEachTime) {
  TemporaryFolder model;
  TemporaryFolder cache;
  ScopedEnvironment cacheHome{"XDG_CACHE_HOME", cache.path().string()};
  writeTinyQwen35Model(model.path());
  // Kept so the end of the test can check that a second lookup gives the same path.
  const auto file = findModelFile(model.path());
  const LlamaModelContainer container({"test/qwen35", ""}, loadLlamaModel(file, LlamaWeights::load),
                                      TransformersLoader().load(model.path()), 1);

  // Linear-attention layers carry a state from token to token, so each
  // generation must start from a fresh one.
  const std::vector<ChatMessage> conversation{{"system", "Fix the text."}, {"user", "the theme of the day"}};
  GenerateParameters parameters;
  parameters.maxTokens = 16;
  const auto first = container.generate(conversation, parameters, {});
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(container.generate(conversation, parameters, {}), first);
  // Smaller prompt steps split the sequence at other points, so the carried state has to cross
  // those splits without changing the reply.
  parameters.prefillStepSize = 3;
  EXPECT_EQ(container.generate(conversation, parameters, {}), first);
  EXPECT_EQ(findModelFile(model.path()), file);
}

}  // namespace
}  // namespace quellmar::platform
