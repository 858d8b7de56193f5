#pragma once

#include <cstdint>
#include <filesystem>

namespace quellmar::platform {

// What a generated model folder in MLX's layout holds besides its weights.
struct TinyMlxModelOptions {
  std::uint32_t seed = 1;
  bool withChatTemplate = true;
};

// Write a folder as the hub holds an mlx-community model: config.json with
// small dimensions, 4-bit quantised random weights in model.safetensors,
// and a tiny tokenizer (writeTinyTokenizer) of the model's kind.
void writeTinyQwen35Model(const std::filesystem::path& folder, const TinyMlxModelOptions& options = {});
void writeTinyGemma4Model(const std::filesystem::path& folder, const TinyMlxModelOptions& options = {});

}  // namespace quellmar::platform
