/*
 * Checks that repository text is cut into owner and name at its first slash, and that the cache
 * folder name turns each slash into two hyphens.
 */
#include "platform/hub/RepoId.h"

#include <gtest/gtest.h>

namespace quellmar::platform {
namespace {

TEST(RepoId, SplitsOnceAtTheFirstSlash) {
  struct Case {
    std::string_view text;
    std::optional<RepoId> expected;
  };
  // Slashes after the first stay in the name, so "a//b" gives "a" and "/b". An empty part on
  // either side gives nullopt.
  const Case cases[] = {
      {"mlx-community/gemma-4-e2b-it-4bit", RepoId{"mlx-community", "gemma-4-e2b-it-4bit"}},
      {"a/b/c", RepoId{"a", "b/c"}},
      {"a//b", RepoId{"a", "/b"}},
      {"noslash", std::nullopt},
      {"/name", std::nullopt},
      {"owner/", std::nullopt},
      {"/", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(RepoId::parse(text), expected) << text;
}

TEST(RepoId, CacheFolderReplacesEverySlash) {
  EXPECT_EQ(RepoId::parse("mlx-community/gemma-4-e2b-it-4bit")->cacheFolderName(),
            "models--mlx-community--gemma-4-e2b-it-4bit");
  EXPECT_EQ(RepoId::parse("a/b/c")->cacheFolderName(), "models--a--b--c");
}

}  // namespace
}  // namespace quellmar::platform
