#pragma once

#include <filesystem>
#include <stop_token>
#include <vector>

namespace quellmar::platform {

// Where repacked model files are kept: "quellmar/models" in
// $XDG_CACHE_HOME, else in ~/.cache. Never the hub's cache.
std::filesystem::path repackCacheFolder();

// The llama.cpp model file of a downloaded folder of MLX safetensors,
// repacked on the first call into repackCacheFolder() and found there on
// later calls while the folder's files are unchanged. Written to a
// temporary file and renamed when complete, so a half-written file is
// never used. Throws ModelRuntimeError (invalidModel) naming an
// architecture, tensor or element type it does not know, and Cancelled
// when `stop` is requested before a repack starts (one that has started
// is finished and kept for the next load).
// Every repacked file in repackCacheFolder() made from a snapshot of the
// hub cache's model folder `modelFolder`, whichever files it was made from.
std::vector<std::filesystem::path> repacksOf(const std::filesystem::path& modelFolder);

std::filesystem::path repackedModelFile(const std::filesystem::path& modelFolder, std::stop_token stop = {});

}  // namespace quellmar::platform
