/*
 * Resolves the hub cache folder from two environment variables in order of precedence, falling
 * back to a fixed path under the home folder.
 */
#include "platform/hub/HubCacheRoot.h"

#include "platform/util/Environment.h"
#include "platform/util/UserFolders.h"

namespace quellmar::platform {

std::filesystem::path hubCacheRoot() {
  if (auto cache = environmentVariable("HF_HUB_CACHE"); !cache.empty()) return cache;
  if (auto home = environmentVariable("HF_HOME"); !home.empty()) return std::filesystem::path(home) / "hub";
  return homeFolder() / ".cache" / "huggingface" / "hub";
}

}  // namespace quellmar::platform
