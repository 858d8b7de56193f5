/*
 * Writes a tiny model for each architecture, loads the file found for it into a container with a
 * real tokenizer, and checks that generation repeats itself. One container answers the same
 * conversation three times, so state left over from an earlier reply would show up as a different
 * text.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/llm/linux/fake/TinyMlxModel.h"
#include "platform/llm/linux/LlamaModelContainer.h"
#include "platform/llm/linux/LlamaModelFile.h"
#include "pipeline/TransformersLoader.h"
#include "platform/tokenizers/linux/TokenizerLibrary.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace quellmar::platform {
namespace {

// A generated MLX model of each architecture the repack knows.
struct Architecture {
  // Also becomes the test's name suffix, so it may hold only letters, digits and underscores.
  const char* name;
  void (*writeTinyModel)(const std::filesystem::path& folder, const TinyMlxModelOptions& options);
};

// GoogleTest finds this through the argument's namespace and prints the name instead of the
// struct's raw bytes.
void PrintTo(const Architecture& architecture, std::ostream* out) { *out << architecture.name; }

class MlxRuntime : public testing::TestWithParam<Architecture> {};

TEST_P(MlxRuntime, TheRepackLoadsInLlamaCppAndGeneratesGreedilyTheSameReplyEachTime) {
  TemporaryFolder model;
  TemporaryFolder cache;
  // Must be set before the model file is looked up, so that the lookup works with the temporary
  // cache.
  ScopedEnvironment cacheHome{"XDG_CACHE_HOME", cache.path().string()};
  GetParam().writeTinyModel(model.path(), {});
  const auto file = findModelFile(model.path());
  const LlamaModelContainer container({std::string("test/") + GetParam().name, ""},
                                      loadLlamaModel(file, LlamaWeights::load),
                                      TransformersLoader(loadTokenizer).load(model.path()), 1);

  // Qwen3.5's linear-attention layers carry a state from token to token, so
  // each generation must start from a fresh one.
  const std::vector<ChatMessage> conversation{{"system", "Fix the text."}, {"user", "the theme of the day"}};
  GenerateParameters parameters;
  parameters.maxTokens = 16;
  const auto first = container.generate(conversation, parameters, {});
  // Empty replies would compare equal as well, so they are ruled out first.
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(container.generate(conversation, parameters, {}), first);
  // The prompt now goes in by steps of 3, and where it is split must not change the reply.
  parameters.prefillStepSize = 3;
  EXPECT_EQ(container.generate(conversation, parameters, {}), first);
  EXPECT_EQ(findModelFile(model.path()), file);
}

INSTANTIATE_TEST_SUITE_P(Architectures, MlxRuntime,
                         testing::Values(Architecture{"qwen35", writeTinyQwen35Model},
                                         Architecture{"gemma4", writeTinyGemma4Model}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quellmar::platform
