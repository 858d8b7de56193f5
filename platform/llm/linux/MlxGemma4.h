#pragma once

#include "platform/llm/linux/GgufWriter.h"
#include "platform/llm/linux/MlxCheckpoint.h"

namespace quellmar::platform {

// Writes an MLX checkpoint of llama.cpp's "gemma4" architecture: its
// hyper-parameters from config.json and every tensor under llama.cpp's
// name. Throws ModelRuntimeError (invalidModel) naming a missing setting
// or tensor, or a tensor it does not know.
void repackGemma4(const MlxCheckpoint& checkpoint, GgufWriter& gguf);

}  // namespace quellmar::platform
