/*
 * Scans the items once and keeps a pointer to the best candidate so far, so the result points into
 * the caller's span and is valid only while those items exist.
 */
#include "platform/updates/UpdateSelection.h"

namespace quellmar::platform {

const UpdateItem* newestUpdate(std::span<const UpdateItem> items, std::uint64_t runningBuild,
                               const std::set<std::string>& allowedChannels) {
  const UpdateItem* newest = nullptr;
  for (const UpdateItem& item : items) {
    if (item.build <= runningBuild) continue;
    if (item.channel && !allowedChannels.contains(*item.channel)) continue;
    if (!newest || item.build > newest->build) newest = &item;
  }
  return newest;
}

}  // namespace quellmar::platform
