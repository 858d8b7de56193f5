#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/llm/linux/MlxCheckpoint.h"

namespace quellmar::platform {

// Where a checkpoint keeps its text model's tensors: mlx-lm and mlx-vlm nest
// the text model of a multimodal checkpoint under "language_model.",
// Hugging Face under "model.language_model.", a text-only checkpoint sits
// under "model.".
struct MlxTextModelLayout {
  std::string decoder;  // the prefix of the decoder's tensors, such as "language_model.model."
  std::string head;     // the output matrix's module, such as "language_model.lm_head"
};

// The layout whose "<decoder>embed_tokens.weight" the checkpoint has.
// Throws ModelRuntimeError (invalidModel) naming the prefixes looked under.
MlxTextModelLayout textModelLayout(const MlxCheckpoint& checkpoint);

// Whether `tensor` starts with one of `prefixes`: the towers beside the text
// model that a repack leaves out.
bool startsWithAny(std::string_view tensor, std::span<const std::string_view> prefixes);

}  // namespace quellmar::platform
