/*
 * Quantises float matrices in MLX's form, stores them in safetensors files and reads them back.
 * quantiseMlx makes the packed words, scales and biases; addQuantised writes them as three tensors
 * of a module, and storedQuantised rebuilds the same struct from a checkpoint. value() then
 * decodes single elements of either one, so both share one packing and one group order.
 */
#include "platform/llm/linux/fake/MlxQuantiser.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "platform/llm/MlxPacking.h"

namespace quellmar::platform {

namespace {

// Exact only when a row fills whole words, which quantiseMlx insists on: 64 columns of 3 bits are
// 192 bits, or 6 words.
std::int64_t wordsPerRow(const MlxQuantisedMatrix& matrix) { return matrix.columns * matrix.bits / 32; }

}  // namespace

float MlxQuantisedMatrix::value(std::int64_t row, std::int64_t column) const {
  const auto* words = reinterpret_cast<const std::byte*>(packed.data() + row * wordsPerRow(*this));
  const auto q = static_cast<float>(unpackMlxValue(words, static_cast<std::uint64_t>(column), bits));
  // Groups are numbered along each row and then row by row. With 128 columns and groups of 64, row
  // 1, column 70 is in group 1 × 2 + 1 = 3.
  const auto group = row * (columns / groupSize) + column / groupSize;
  return scales[group] * q + biases[group];
}

MlxQuantisedMatrix quantiseMlx(std::span<const float> values, std::int64_t rows, std::int64_t columns, int bits,
                               std::int64_t groupSize) {
  if (columns % groupSize != 0 || (columns * bits) % 32 != 0 || values.size() != std::size_t(rows * columns) ||
      !(bits == 2 || bits == 3 || bits == 4 || bits == 5 || bits == 6 || bits == 8))
    throw std::invalid_argument("the matrix cannot be quantised in this form");
  MlxQuantisedMatrix matrix{rows, columns, bits, groupSize, {}, {}, {}};
  matrix.packed.assign(static_cast<std::size_t>(rows * wordsPerRow(matrix)), 0);
  const auto levels = static_cast<float>((1 << bits) - 1);
  for (std::int64_t row = 0; row < rows; ++row) {
    auto* words = matrix.packed.data() + row * wordsPerRow(matrix);
    for (std::int64_t start = 0; start < columns; start += groupSize) {
      const auto group = values.subspan(static_cast<std::size_t>(row * columns + start), std::size_t(groupSize));
      const auto [low, high] = std::minmax_element(group.begin(), group.end());
      // The lower limit keeps a group of equal values from dividing by zero. Scale and bias are
      // rounded before q is computed, so q fits the numbers that are stored.
      const float scale = roundedToBF16(std::max((*high - *low) / levels, 1e-4f));
      const float bias = roundedToBF16(*low);
      matrix.scales.push_back(scale);
      matrix.biases.push_back(bias);
      for (std::int64_t i = 0; i < groupSize; ++i) {
        // Rounding the scale and bias can push a quotient slightly outside 0 to levels; unclamped,
        // its extra bits would be ORed into the neighbouring values.
        const auto q = static_cast<std::uint64_t>(std::clamp(std::round((group[i] - bias) / scale), 0.0f, levels));
        const auto firstBit = static_cast<std::uint64_t>((start + i) * bits);
        words[firstBit / 32] |= static_cast<std::uint32_t>(q << (firstBit % 32));
        // A value may straddle two words. With 3 bits, value 10 starts at bit 30: its two low bits
        // go into word 0 and the third, q >> 2, into bit 0 of word 1.
        if ((firstBit % 32) + static_cast<unsigned>(bits) > 32)
          words[firstBit / 32 + 1] |= static_cast<std::uint32_t>(q >> (32 - firstBit % 32));
      }
    }
  }
  return matrix;
}

void addQuantised(SafetensorsWriter& file, const std::string& module, const MlxQuantisedMatrix& matrix) {
  std::vector<std::byte> words(matrix.packed.size() * 4);
  // Copies the words in the host's byte order, which equals the file's little-endian order on a
  // little-endian machine.
  std::memcpy(words.data(), matrix.packed.data(), words.size());
  file.add(module + ".weight", "U32", {matrix.rows, matrix.columns * matrix.bits / 32}, std::move(words));
  const std::vector<std::int64_t> groups{matrix.rows, matrix.columns / matrix.groupSize};
  file.addBF16(module + ".scales", groups, matrix.scales);
  file.addBF16(module + ".biases", groups, matrix.biases);
}

MlxQuantisedMatrix storedQuantised(const MlxCheckpoint& checkpoint, const std::string& module) {
  const auto quantisation = checkpoint.quantisation(module);
  if (!quantisation) throw std::invalid_argument(module + " is not quantised");
  const auto& packed = checkpoint.tensor(module + ".weight");
  MlxQuantisedMatrix matrix;
  matrix.bits = quantisation->bits;
  matrix.groupSize = quantisation->groupSize;
  matrix.rows = packed.shape.at(0);
  // The stored shape counts words, so the columns are worked back from the bits: 8 words of 4-bit
  // values are 8 × 32 / 4 = 64 columns.
  matrix.columns = packed.shape.at(1) * 32 / matrix.bits;
  matrix.packed.resize(packed.data.size() / 4);
  std::memcpy(matrix.packed.data(), packed.data.data(), matrix.packed.size() * 4);
  matrix.scales = checkpoint.values(module + ".scales").values;
  matrix.biases = checkpoint.values(module + ".biases").values;
  return matrix;
}

}  // namespace quellmar::platform
