/*
 * Copies weights from an MLX checkpoint into a GGUF writer, reversing each shape and choosing the
 * storage type by how the module is quantised. 4-bit groups of the expected size go through
 * affine4BitWeight and are repacked without decoding; other weights are read as floats and take
 * the writer's float path.
 */
#include "platform/llm/linux/GgufTensors.h"

#include <cstring>

#include "platform/llm/ModelRuntimeError.h"

namespace quellmar::platform {

std::vector<std::int64_t> ggufShape(const std::vector<std::int64_t>& outermostFirst) {
  return {outermostFirst.rbegin(), outermostFirst.rend()};
}

MlxAffine4BitWeight affine4BitWeight(const MlxCheckpoint& checkpoint, std::string_view module) {
  const auto base = std::string(module);
  const auto& packed = checkpoint.tensor(base + ".weight");
  MlxAffine4BitWeight weight;
  weight.packed.resize(packed.data.size() / 4);
  std::memcpy(weight.packed.data(), packed.data.data(), weight.packed.size() * 4);
  weight.shape = packed.shape;
  // The last dimension counted 32-bit words, each holding eight 4-bit values: a packed shape {2,
  // 16} becomes {2, 128}, which in groups of 64 means two scales and two biases per row.
  weight.shape.back() *= 8;
  weight.scales = checkpoint.values(base + ".scales").values;
  weight.biases = checkpoint.values(base + ".biases").values;
  return weight;
}

void addWeight(GgufWriter& gguf, const MlxCheckpoint& checkpoint, std::string_view module, std::string_view name) {
  const auto base = std::string(module);
  const auto quantisation = checkpoint.quantisation(module);
  if (!quantisation) {
    addValues(gguf, name, checkpoint.values(base + ".weight"));
    return;
  }
  if (quantisation->bits != 4 || quantisation->groupSize != MlxAffine4Bit::groupSize) {
    // Decoded to floats first, since repackAsQ4_1 takes only the 4-bit layout.
    const auto dense = checkpoint.values(base + ".weight");
    gguf.addTensor(name, ggufShape(dense.shape), dense.values, GgufTensorType::q8_0);
    return;
  }
  // The packed words as they are, so that no q changes.
  const auto weight = affine4BitWeight(checkpoint, module);
  gguf.addTensor(name, ggufShape(weight.shape), GgufTensorType::q4_1, repackAsQ4_1(weight.matrix()));
}

void addValues(GgufWriter& gguf, std::string_view name, const DenseTensor& tensor) {
  gguf.addTensor(name, ggufShape(tensor.shape), tensor.values, GgufTensorType::f32);
}

}  // namespace quellmar::platform
