#pragma once

#include <filesystem>
#include <memory>
#include <stop_token>

struct llama_model;

namespace quellmar::platform {

// The model file in llama.cpp's format of a downloaded model folder: its
// one "*.gguf" file, else the repack of its MLX safetensors
// (repackedModelFile). Throws ModelRuntimeError (invalidModel) when there
// is more than one, or neither, and Cancelled once `stop` is requested.
std::filesystem::path findModelFile(const std::filesystem::path& modelFolder, std::stop_token stop = {});

enum class LlamaWeights { load, vocabularyOnly };

// Loads a model file with llama.cpp, giving up when `stop` is requested
// (Cancelled). Throws ModelRuntimeError (invalidModel) when it cannot be
// loaded.
std::shared_ptr<llama_model> loadLlamaModel(const std::filesystem::path& file, LlamaWeights weights,
                                            std::stop_token stop = {});

}  // namespace quellmar::platform
