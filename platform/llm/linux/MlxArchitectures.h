#pragma once

#include <string_view>
#include <vector>

#include "platform/llm/linux/GgufWriter.h"
#include "platform/llm/linux/MlxCheckpoint.h"

namespace quellmar::platform {

// An architecture that a folder's config.json may name ("model_type"),
// and how its weights become llama.cpp's.
struct MlxArchitecture {
  // The "model_type" values of config.json that name it.
  std::vector<std::string_view> modelTypes;
  // llama.cpp's name for it ("general.architecture").
  std::string_view ggufName;
  // llama.cpp's pre-tokenizer for its vocabulary ("tokenizer.ggml.pre").
  std::string_view preTokenizer;
  // Writes the hyper-parameters and every tensor. Throws ModelRuntimeError
  // (invalidModel) naming a missing setting or tensor, or a tensor it does
  // not know.
  void (*repack)(const MlxCheckpoint& checkpoint, GgufWriter& gguf);
};

// The architectures a repack knows.
const std::vector<MlxArchitecture>& mlxArchitectures();

}  // namespace quellmar::platform
