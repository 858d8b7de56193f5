#pragma once

#include <filesystem>

namespace quellmar::platform {

// The shared model-hub cache: $HF_HUB_CACHE, else $HF_HOME/hub, else
// ~/.cache/huggingface/hub, as the hub's own tools resolve it.
std::filesystem::path hubCacheRoot();

}  // namespace quellmar::platform
