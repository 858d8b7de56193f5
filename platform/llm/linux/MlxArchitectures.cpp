/*
 * Holds the table that ties config.json's model types to the functions that repack their weights,
 * built on the first call and shared afterwards.
 */
#include "platform/llm/linux/MlxArchitectures.h"

#include "platform/llm/linux/MlxGemma4.h"
#include "platform/llm/linux/MlxQwen35.h"

namespace quellmar::platform {

const std::vector<MlxArchitecture>& mlxArchitectures() {
  static const std::vector<MlxArchitecture> architectures{
      {{"qwen3_5", "qwen3_5_text"}, "qwen35", "qwen35", repackQwen35},
      {{"gemma4", "gemma4_text"}, "gemma4", "gemma4", repackGemma4},
  };
  return architectures;
}

}  // namespace quellmar::platform
