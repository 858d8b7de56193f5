/*
 * Sets the hub's environment variables row by row and checks the cache folder, endpoint and token
 * that the platform code derives from them. In both tables an empty value gives the same result as
 * no value, so a variable set to nothing falls through to the next source or the default.
 */
#include "platform/hub/HubCacheRoot.h"
#include "platform/hub/HubClient.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/ScopedEnvironment.h"

namespace quellmar::platform {
namespace {

TEST(HubCacheRoot, FollowsTheHubToolsVariables) {
  struct Case {
    std::optional<std::string> hubCache, hfHome;
    std::string expected;
  };
  // The first usable source wins: HF_HUB_CACHE is taken as it stands, HF_HOME gets "/hub"
  // appended, and HOME gets "/.cache/huggingface/hub".
  const Case cases[] = {
      {"/c/hub-cache", "/c/hf-home", "/c/hub-cache"},
      {std::nullopt, "/c/hf-home", "/c/hf-home/hub"},
      {"", "/c/hf-home", "/c/hf-home/hub"},
      {std::nullopt, std::nullopt, "/home/someone/.cache/huggingface/hub"},
      {"", "", "/home/someone/.cache/huggingface/hub"},
  };
  // Fixed for all rows, so the last two do not depend on the account that runs the tests.
  ScopedEnvironment home("HOME", "/home/someone");
  for (const auto& [hubCache, hfHome, expected] : cases) {
    ScopedEnvironment cache("HF_HUB_CACHE", hubCache);
    ScopedEnvironment hf("HF_HOME", hfHome);
    EXPECT_EQ(hubCacheRoot(), expected);
  }
}

TEST(HubSettings, EndpointAndTokenFromTheEnvironment) {
  struct Case {
    std::optional<std::string> endpoint, token;
    std::string expectedEndpoint;
    std::optional<std::string> expectedToken;
  };
  // The endpoint loses its trailing slash, and an empty token becomes nullopt rather than an empty
  // string.
  const Case cases[] = {
      {std::nullopt, std::nullopt, "https://huggingface.co", std::nullopt},
      {"", "", "https://huggingface.co", std::nullopt},
      {"http://127.0.0.1:8080/", "hf_abc", "http://127.0.0.1:8080", "hf_abc"},
  };
  ScopedEnvironment cache("HF_HUB_CACHE", "/c/hub-cache");
  for (const auto& [endpoint, token, expectedEndpoint, expectedToken] : cases) {
    ScopedEnvironment e("HF_ENDPOINT", endpoint);
    ScopedEnvironment t("HF_TOKEN", token);
    const auto settings = HubSettings::fromEnvironment();
    EXPECT_EQ(settings.endpoint, expectedEndpoint);
    EXPECT_EQ(settings.token, expectedToken);
    EXPECT_EQ(settings.cacheRoot, "/c/hub-cache");
  }
}

}  // namespace
}  // namespace quellmar::platform
