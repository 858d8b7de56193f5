#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <string>

#include "platform/updates/UpdateItem.h"

namespace quellmar::platform {

// The item with the highest build number above `runningBuild` whose channel
// is the default one or among `allowedChannels`; null when there is none.
// On equal build numbers the first item wins.
const UpdateItem* newestUpdate(std::span<const UpdateItem> items, std::uint64_t runningBuild,
                               const std::set<std::string>& allowedChannels);

}  // namespace quellmar::platform
