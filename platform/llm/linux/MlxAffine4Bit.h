#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quellmar::platform {

// A matrix in MLX's affine 4-bit quantisation: each row is cut into groups
// of 64 values, each group has a scale and a bias, and a value is
// scale × q + bias for its 4-bit q; eight q are packed in one 32-bit word,
// the first in the lowest bits.
struct MlxAffine4Bit {
  static constexpr std::int64_t groupSize = 64;

  std::int64_t rows = 0;
  std::int64_t columns = 0;  // a multiple of groupSize
  std::span<const std::uint32_t> packed;  // rows × columns / 8 words
  std::span<const float> scales;          // rows × columns / groupSize
  std::span<const float> biases;          // rows × columns / groupSize
};

// The same matrix as llama.cpp's Q4_1 blocks (32 values, a scale and a
// minimum each): two blocks per group with the group's q, scale and bias,
// so that only the scale and bias are rounded, to half precision. Throws
// std::invalid_argument when the spans do not fit the shape.
std::vector<std::byte> repackAsQ4_1(const MlxAffine4Bit& matrix);

}  // namespace quellmar::platform
