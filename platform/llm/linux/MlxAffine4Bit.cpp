/*
 * Rewrites a 4-bit MLX matrix as Q4_1 blocks without requantising: each group of 64 becomes two
 * blocks that share its scale and bias. Rows are whole groups, so the matrix can be walked as one
 * flat run of groups.
 */
#include "platform/llm/linux/MlxAffine4Bit.h"

#include <ggml.h>

#include <cstring>
#include <stdexcept>

namespace quellmar::platform {

namespace {

constexpr std::int64_t blockValues = 32;
constexpr std::size_t blockBytes = 2 * sizeof(ggml_fp16_t) + blockValues / 2;

}  // namespace

std::vector<std::byte> repackAsQ4_1(const MlxAffine4Bit& matrix) {
  const auto groupSize = MlxAffine4Bit::groupSize;
  // Signs are checked before the product is cast to an unsigned size.
  if (matrix.rows <= 0 || matrix.columns <= 0 || matrix.columns % groupSize != 0)
    throw std::invalid_argument("the row length is not a multiple of the group size");
  const auto values = static_cast<std::size_t>(matrix.rows * matrix.columns);
  const auto groups = values / groupSize;
  // One row of 64 values needs 8 words, one scale and one bias, and gives two blocks, 40 bytes.
  if (matrix.packed.size() != values / 8 || matrix.scales.size() != groups || matrix.biases.size() != groups)
    throw std::invalid_argument("the quantised data does not fit the shape");
  static_assert(sizeof(ggml_fp16_t) == 2 && blockBytes == 20);

  std::vector<std::byte> blocks(groups * 2 * blockBytes);
  // Value 13 lies in word 1, shifted by 4 × 5 = 20 bits.
  auto q = [&](std::size_t index) { return (matrix.packed[index / 8] >> (4 * (index % 8))) & 0xF; };
  for (std::size_t group = 0; group < groups; ++group) {
    const auto scale = ggml_fp32_to_fp16(matrix.scales[group]);
    const auto bias = ggml_fp32_to_fp16(matrix.biases[group]);
    for (std::size_t half = 0; half < 2; ++half) {
      auto* block = blocks.data() + (group * 2 + half) * blockBytes;
      std::memcpy(block, &scale, 2);
      std::memcpy(block + 2, &bias, 2);
      // For group 1, half 1 this is 64 + 32 = 96: the block at byte 60, whose first packed byte
      // holds values 96 and 112.
      const auto first = group * groupSize + half * blockValues;
      // A block holds value j in the low half of byte j and value j + 16 in the high half.
      for (std::size_t j = 0; j < blockValues / 2; ++j)
        block[4 + j] = static_cast<std::byte>(q(first + j) | q(first + j + 16) << 4);
    }
  }
  return blocks;
}

}  // namespace quellmar::platform
