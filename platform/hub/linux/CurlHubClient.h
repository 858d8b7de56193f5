#pragma once

#include <memory>

#include "platform/hub/HubClient.h"

namespace quellmar::platform {

// The model hub's client over libcurl, with the settings' endpoint, token
// and cache.
std::unique_ptr<HubClient> makeHubClient(HubSettings settings);

}  // namespace quellmar::platform
