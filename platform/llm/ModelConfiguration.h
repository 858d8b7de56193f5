#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quellmar::platform {

// A preset of the runtime: which hub repository holds the model, and the
// text that ends a turn besides the model's own end-of-sequence token.
struct ModelConfiguration {
  std::string repositoryId;
  std::string extraEndOfTurnText;

  bool operator==(const ModelConfiguration&) const = default;
};

namespace ModelPresets {

const ModelConfiguration& qwen35_2b_4bit();
const ModelConfiguration& gemma4_e2b_it_4bit();

// The preset whose repository is `repositoryId`, else none.
std::optional<ModelConfiguration> byRepositoryId(std::string_view repositoryId);

}  // namespace ModelPresets

}  // namespace quellmar::platform
