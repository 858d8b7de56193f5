/*
 * Holds the built-in presets, each made on first use and kept until exit, so references to them
 * stay valid.
 */
#include "platform/llm/ModelConfiguration.h"

namespace quellmar::platform::ModelPresets {

const ModelConfiguration& qwen35_2b_4bit() {
  static const ModelConfiguration preset{"mlx-community/Qwen3.5-2B-4bit", "<|im_end|>"};
  return preset;
}

const ModelConfiguration& gemma4_e2b_it_4bit() {
  static const ModelConfiguration preset{"mlx-community/gemma-4-e2b-it-4bit", "<turn|>"};
  return preset;
}

std::optional<ModelConfiguration> byRepositoryId(std::string_view repositoryId) {
  // A new preset must be added to this list to be found; the match is exact, case included.
  for (const auto* preset : {&qwen35_2b_4bit(), &gemma4_e2b_it_4bit()})
    if (preset->repositoryId == repositoryId) return *preset;
  return std::nullopt;
}

}  // namespace quellmar::platform::ModelPresets
