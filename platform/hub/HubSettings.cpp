/*
 * Fills the hub settings from the environment, with the public hub as the default endpoint.
 */
#include "platform/hub/HubCacheRoot.h"
#include "platform/hub/HubClient.h"
#include "platform/util/Environment.h"

namespace quellmar::platform {

HubSettings HubSettings::fromEnvironment() {
  HubSettings settings;
  const auto endpoint = environmentVariable("HF_ENDPOINT");
  settings.endpoint = endpoint.empty() ? "https://huggingface.co" : endpoint;
  while (settings.endpoint.ends_with('/')) settings.endpoint.pop_back();
  if (const auto token = environmentVariable("HF_TOKEN"); !token.empty()) settings.token = std::string(token);
  settings.cacheRoot = hubCacheRoot();
  return settings;
}

}  // namespace quellmar::platform
