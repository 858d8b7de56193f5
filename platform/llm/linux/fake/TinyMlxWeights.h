#pragma once

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "platform/llm/fake/SafetensorsWriter.h"

namespace quellmar::platform {

// How the random values of a generated tensor are drawn.
struct TinyUniform {
  float low;
  float high;
};
struct TinyNormal {
  float mean;
  float deviation;
};
using TinyMlxDistribution = std::variant<TinyUniform, TinyNormal>;

// The random weights of a generated MLX model, drawn from one seed in the
// order they are added and written as one safetensors file.
class TinyMlxWeights {
 public:
  // `matrices` draws the values of the quantised matrices, `norms` those of
  // the norm weights (which multiply the normalised values as they are).
  TinyMlxWeights(std::uint32_t seed, TinyMlxDistribution matrices, TinyMlxDistribution norms);

  // "<module>.weight", ".scales" and ".biases" of a rows × columns matrix
  // quantised as MLX does with `bits` in groups of 64.
  void matrix(const std::string& module, std::int64_t rows, std::int64_t columns, int bits = 4);
  // A BF16 tensor "<name>" of `size` values.
  void norm(const std::string& name, std::int64_t size);
  // A BF16 tensor of any shape, outermost first.
  void floats(const std::string& name, std::vector<std::int64_t> shape, const TinyMlxDistribution& distribution);

  void write(const std::filesystem::path& path) const { file_.write(path); }

 private:
  std::vector<float> draw(std::int64_t count, const TinyMlxDistribution& distribution);

  std::mt19937 random_;
  TinyMlxDistribution matrices_;
  TinyMlxDistribution norms_;
  SafetensorsWriter file_;
};

}  // namespace quellmar::platform
