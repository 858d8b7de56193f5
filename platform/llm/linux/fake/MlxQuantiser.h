#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/llm/fake/SafetensorsWriter.h"
#include "platform/llm/linux/MlxCheckpoint.h"

namespace quellmar::platform {

// A matrix quantised as MLX does it: per group of `groupSize` values of a
// row, a scale and a bias (both rounded to bfloat16) and `bits`-bit q with
// value = scale × q + bias; the q of a row packed into 32-bit words as one
// little-endian bit stream.
struct MlxQuantisedMatrix {
  std::int64_t rows = 0;
  std::int64_t columns = 0;
  int bits = 4;
  std::int64_t groupSize = 64;
  std::vector<std::uint32_t> packed;  // rows × columns × bits / 32
  std::vector<float> scales;          // rows × columns / groupSize
  std::vector<float> biases;

  // The value MLX's formula gives for element (row, column).
  float value(std::int64_t row, std::int64_t column) const;
};

// `values` (rows × columns, row-major) quantised; `columns` must be a
// multiple of `groupSize` and `bits` one of 2, 3, 4, 5, 6, 8.
MlxQuantisedMatrix quantiseMlx(std::span<const float> values, std::int64_t rows, std::int64_t columns, int bits = 4,
                               std::int64_t groupSize = 64);

// Adds "<module>.weight" (U32), "<module>.scales" and "<module>.biases"
// (BF16) to `file`.
void addQuantised(SafetensorsWriter& file, const std::string& module, const MlxQuantisedMatrix& matrix);

// The quantised `module` of a checkpoint as its files hold it, read back;
// throws std::invalid_argument when it is not quantised.
MlxQuantisedMatrix storedQuantised(const MlxCheckpoint& checkpoint, const std::string& module);

}  // namespace quellmar::platform
