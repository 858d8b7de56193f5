/*
 * Finds the name prefix under which a checkpoint keeps its text decoder by probing for the
 * embedding tensor, and tests tensor names against lists of prefixes.
 */
#include "platform/llm/linux/MlxTextModelLayout.h"

#include <array>

#include "platform/llm/ModelRuntimeError.h"

namespace quellmar::platform {

MlxTextModelLayout textModelLayout(const MlxCheckpoint& checkpoint) {
  const std::array<MlxTextModelLayout, 3> known{{
      {"language_model.model.", "language_model.lm_head"},
      {"model.language_model.", "lm_head"},
      {"model.", "lm_head"},
  }};
  // Whole tensor names are probed, so "model." does not take a checkpoint whose embedding is under
  // "model.language_model.". If several exist, the earliest layout wins.
  for (const auto& layout : known)
    if (checkpoint.contains(layout.decoder + "embed_tokens.weight")) return layout;
  throw ModelRuntimeError(ModelRuntimeErrorKind::invalidModel,
                          "the checkpoint has no tensor embed_tokens.weight under " + known[0].decoder + ", " +
                              known[1].decoder + " or " + known[2].decoder);
}

bool startsWithAny(std::string_view tensor, std::span<const std::string_view> prefixes) {
  // An empty list matches nothing.
  for (const auto prefix : prefixes)
    if (tensor.starts_with(prefix)) return true;
  return false;
}

}  // namespace quellmar::platform
