#include "platform/llm/linux/GgufTensors.h"

#include <cstring>

#include "platform/llm/ModelRuntimeError.h"
#include "platform/llm/linux/MlxAffine4Bit.h"

namespace quellmar::platform {

std::vector<std::int64_t> ggufShape(const std::vector<std::int64_t>& outermostFirst) {
  return {outermostFirst.rbegin(), outermostFirst.rend()};
}

void addWeight(GgufWriter& gguf, const MlxCheckpoint& checkpoint, std::string_view module, std::string_view name) {
  const auto base = std::string(module);
  const auto quantisation = checkpoint.quantisation(module);
  if (!quantisation) {
    addValues(gguf, name, checkpoint.values(base + ".weight"));
    return;
  }
  if (quantisation->bits != 4 || quantisation->groupSize != MlxAffine4Bit::groupSize) {
    const auto dense = checkpoint.values(base + ".weight");
    gguf.addTensor(name, ggufShape(dense.shape), dense.values, GgufTensorType::q8_0);
    return;
  }
  // The packed words as they are, so that no q changes.
  const auto& packed = checkpoint.tensor(base + ".weight");
  auto shape = packed.shape;
  shape.back() = shape.back() * 32 / quantisation->bits;
  std::vector<std::uint32_t> words(packed.data.size() / 4);
  std::memcpy(words.data(), packed.data.data(), words.size() * 4);
  const auto scales = checkpoint.values(base + ".scales").values;
  const auto biases = checkpoint.values(base + ".biases").values;
  const auto columns = shape.back();
  const MlxAffine4Bit matrix{static_cast<std::int64_t>(words.size() * 8) / columns, columns, words, scales, biases};
  gguf.addTensor(name, ggufShape(shape), GgufTensorType::q4_1, repackAsQ4_1(matrix));
}

void addValues(GgufWriter& gguf, std::string_view name, const DenseTensor& tensor) {
  gguf.addTensor(name, ggufShape(tensor.shape), tensor.values, GgufTensorType::f32);
}

}  // namespace quellmar::platform
