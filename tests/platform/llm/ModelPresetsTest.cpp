/*
 * Checks that the lookup of presets by repository id finds both known models with their
 * end-of-turn texts, and finds nothing for any other spelling.
 */
#include <gtest/gtest.h>

#include "platform/llm/ModelConfiguration.h"

namespace quellmar::platform {
namespace {

TEST(ModelPresets, KnowsBothRepositoriesAndTheirEndOfTurnTexts) {
  struct Case {
    const char* repository;
    const char* endOfTurn;
  };
  for (const auto& [repository, endOfTurn] : {Case{"mlx-community/Qwen3.5-2B-4bit", "<|im_end|>"},
                                              Case{"mlx-community/gemma-4-e2b-it-4bit", "<turn|>"}}) {
    auto preset = ModelPresets::byRepositoryId(repository);
    // Must be an ASSERT, because the lines below dereference the preset.
    ASSERT_TRUE(preset) << repository;
    EXPECT_EQ(preset->repositoryId, repository);
    EXPECT_EQ(preset->extraEndOfTurnText, endOfTurn);
  }
  EXPECT_EQ(ModelPresets::byRepositoryId("mlx-community/Qwen3.5-2B-4bit"), ModelPresets::qwen35_2b_4bit());
  EXPECT_EQ(ModelPresets::byRepositoryId("mlx-community/gemma-4-e2b-it-4bit"), ModelPresets::gemma4_e2b_it_4bit());
}

TEST(ModelPresets, UnknownOrNearlyMatchingRepositoriesHaveNoPreset) {
  // The lookup is exact: different case, a trailing slash or a missing owner is enough to find no
  // preset, and so is an empty id.
  for (const char* repository : {"", "mlx-community/qwen3.5-2b-4bit", "mlx-community/gemma-4-e2b-it-4bit/",
                                 "Qwen3.5-2B-4bit"})
    EXPECT_FALSE(ModelPresets::byRepositoryId(repository)) << repository;
}

}  // namespace
}  // namespace quellmar::platform
