/*
 * Picks the hub cache folder from the environment, the most specific variable first. Without a
 * usable HOME the result is /.cache/huggingface/hub.
 */
#include "platform/hub/CacheRoot.h"

#include <cstdlib>

namespace quellmar::platform {

namespace {
// Gives null for an empty variable as well as an unset one.
const char* nonEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}
}  // namespace

std::filesystem::path hubCacheRoot() {
  if (const char* cache = nonEmpty("HF_HUB_CACHE")) return cache;
  if (const char* home = nonEmpty("HF_HOME")) return std::filesystem::path(home) / "hub";
  const char* user = nonEmpty("HOME");
  return std::filesystem::path(user ? user : "/") / ".cache" / "huggingface" / "hub";
}

}  // namespace quellmar::platform
