#pragma once

#include <optional>
#include <type_traits>

namespace quellmar::platform {

// How the model picks its words for one reply.
struct GenerationOptions {
  enum class SamplingMode {
    greedy,  // always the most likely next token, so a reply can be repeated
  };

  std::optional<SamplingMode> sampling;          // none: the model's default
  std::optional<double> temperature;             // none: the model's default
  std::optional<int> maximumResponseTokens;      // none: no limit

  bool operator==(const GenerationOptions&) const = default;
};

// Options are written inline in co_await expressions, where g++ 12 destroys
// such a temporary twice; that is harmless only while nothing is owned.
static_assert(std::is_trivially_destructible_v<GenerationOptions>);

}  // namespace quellmar::platform
