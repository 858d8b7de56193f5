#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/llm/linux/GgufWriter.h"
#include "platform/llm/linux/MlxAffine4Bit.h"
#include "platform/llm/linux/MlxCheckpoint.h"

namespace quellmar::platform {

// A shape given outermost first, innermost first as GGUF stores it.
std::vector<std::int64_t> ggufShape(const std::vector<std::int64_t>& outermostFirst);

// The packed q, scales and biases of a module quantised with 4 bits in
// groups of 64, copied out of the checkpoint (its data need not be aligned
// for 32-bit words).
struct MlxAffine4BitWeight {
  std::vector<std::int64_t> shape;  // of the values, outermost first
  std::vector<std::uint32_t> packed;
  std::vector<float> scales;
  std::vector<float> biases;

  std::int64_t columns() const { return shape.back(); }
  std::int64_t rows() const { return static_cast<std::int64_t>(packed.size() * 8) / columns(); }
  MlxAffine4Bit matrix() const { return {rows(), columns(), packed, scales, biases}; }
};
MlxAffine4BitWeight affine4BitWeight(const MlxCheckpoint& checkpoint, std::string_view module);

// Adds the weight "<module>.weight" of `checkpoint` to `gguf` as `name`,
// without changing a value: 4-bit groups of 64 as Q4_1 blocks holding the
// same q, scale and bias; other quantisations requantised as Q8_0; float
// weights as F32. Throws ModelRuntimeError (invalidModel) naming a missing
// or unreadable tensor.
void addWeight(GgufWriter& gguf, const MlxCheckpoint& checkpoint, std::string_view module, std::string_view name);

// Adds values that a repack computed, stored as F32.
void addValues(GgufWriter& gguf, std::string_view name, const DenseTensor& tensor);

}  // namespace quellmar::platform
