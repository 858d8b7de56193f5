#include <cstdlib>

#include "platform/hub/HubCacheRoot.h"
#include "platform/hub/HubClient.h"

namespace quellmar::platform {

HubSettings HubSettings::fromEnvironment() {
  HubSettings settings;
  const char* endpoint = std::getenv("HF_ENDPOINT");
  settings.endpoint = endpoint && *endpoint ? endpoint : "https://huggingface.co";
  while (settings.endpoint.ends_with('/')) settings.endpoint.pop_back();
  if (const char* token = std::getenv("HF_TOKEN"); token && *token) settings.token = token;
  settings.cacheRoot = hubCacheRoot();
  return settings;
}

}  // namespace quellmar::platform
