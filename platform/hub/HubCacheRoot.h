#pragma once

#include <filesystem>

namespace quellmar::platform {

// The shared model-hub cache that the hub's own tools use too:
// $HF_HUB_CACHE, else $HF_HOME/hub, else ~/.cache/huggingface/hub.
// Empty variables count as unset.
std::filesystem::path hubCacheRoot();

}  // namespace quellmar::platform
