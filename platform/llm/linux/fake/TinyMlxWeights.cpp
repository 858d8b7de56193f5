/*
 * Draws random tensors from one seeded generator and hands them to a safetensors writer, either
 * quantised or as BF16. Each adding method advances the shared generator, so the order and sizes
 * of the calls decide the values: a tensor added or moved changes those drawn after it.
 */
#include "platform/llm/linux/fake/TinyMlxWeights.h"

#include <utility>

#include "platform/llm/linux/fake/MlxQuantiser.h"

namespace quellmar::platform {

TinyMlxWeights::TinyMlxWeights(std::uint32_t seed, TinyMlxDistribution matrices, TinyMlxDistribution norms)
    : random_(seed), matrices_(matrices), norms_(norms) {}

void TinyMlxWeights::matrix(const std::string& module, std::int64_t rows, std::int64_t columns, int bits) {
  addQuantised(file_, module, quantiseMlx(draw(rows * columns, matrices_), rows, columns, bits));
}

void TinyMlxWeights::norm(const std::string& name, std::int64_t size) {
  file_.addBF16(name, {size}, draw(size, norms_));
}

void TinyMlxWeights::floats(const std::string& name, std::vector<std::int64_t> shape,
                            const TinyMlxDistribution& distribution) {
  // The product starts at 1, so {512, 4, 1} gives 2048 values and an empty shape gives one.
  std::int64_t count = 1;
  for (auto dimension : shape) count *= dimension;
  file_.addBF16(name, std::move(shape), draw(count, distribution));
}

std::vector<float> TinyMlxWeights::draw(std::int64_t count, const TinyMlxDistribution& distribution) {
  std::vector<float> values(static_cast<std::size_t>(count));
  // A fresh distribution per tensor: nothing drawn for one tensor carries over into the next.
  auto fill = [&](auto&& numbers) {
    // The generator is used by reference, so its state does run on from tensor to tensor and two
    // tensors of one shape get different values.
    for (auto& value : values) value = numbers(random_);
  };
  if (const auto* uniform = std::get_if<TinyUniform>(&distribution)) {
    fill(std::uniform_real_distribution<float>(uniform->low, uniform->high));
  } else {
    const auto& normal = std::get<TinyNormal>(distribution);
    fill(std::normal_distribution<float>(normal.mean, normal.deviation));
  }
  return values;
}

}  // namespace quellmar::platform
