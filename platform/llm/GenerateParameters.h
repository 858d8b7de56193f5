#pragma once

#include <cstdint>
#include <optional>

namespace quellmar::platform {

// How a chat session samples its reply. The defaults are greedy decoding
// without limits or penalties, processing the prompt 512 tokens at a time.
struct GenerateParameters {
  std::optional<int> maxTokens;        // none: until the end of the turn
  float temperature = 0;               // 0: always the most likely token
  float topP = 1;                      // 1: off
  int topK = 0;                        // 0: off
  float minP = 0;                      // 0: off
  std::optional<std::uint32_t> seed;   // none: a random seed when sampling
  std::optional<float> repetitionPenalty;
  int repetitionContextSize = 20;
  std::optional<float> presencePenalty;
  int presenceContextSize = 20;
  std::optional<float> frequencyPenalty;
  int frequencyContextSize = 20;
  std::optional<int> maxKVSize;        // none: the model's whole context
  std::optional<int> kvBits;           // none: the key-value cache is not quantised
  int kvGroupSize = 64;
  int quantizedKVStart = 0;
  int prefillStepSize = 512;

  bool operator==(const GenerateParameters&) const = default;
};

}  // namespace quellmar::platform
