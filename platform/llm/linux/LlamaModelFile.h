#pragma once

#include <filesystem>
#include <memory>
#include <stop_token>

struct llama_model;

namespace quellmar::platform {

// The model file in llama.cpp's format in a downloaded model folder: its
// one "*.gguf" file. Throws ModelRuntimeError (invalidModel) when there is
// none or more than one.
std::filesystem::path findModelFile(const std::filesystem::path& modelFolder);

enum class LlamaWeights { load, vocabularyOnly };

// Loads a model file with llama.cpp, giving up when `stop` is requested
// (Cancelled). Throws ModelRuntimeError (invalidModel) when it cannot be
// loaded.
std::shared_ptr<llama_model> loadLlamaModel(const std::filesystem::path& file, LlamaWeights weights,
                                            std::stop_token stop = {});

}  // namespace quellmar::platform
