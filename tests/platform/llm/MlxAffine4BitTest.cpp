/*
 * Checks that 4-bit matrices in MLX's layout, repacked as ggml's Q4_1 blocks, decode to the values
 * MLX's formula gives. A seeded generator builds a matrix and keeps its unpacked q beside the
 * packed words, so the expected values never depend on the code under test. The last test hands
 * over views whose shape and data disagree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "platform/llm/linux/GgufWriter.h"
#include "platform/llm/linux/MlxAffine4Bit.h"

namespace quellmar::platform {
namespace {

struct Quantised {
  std::int64_t rows, columns;
  std::vector<std::uint8_t> q;
  std::vector<std::uint32_t> packed;
  std::vector<float> scales, biases;

  // At least the scales are a span into this object, so it must outlive the view.
  MlxAffine4Bit view() const { return {rows, columns, packed, scales, biases}; }
  // The value MLX's dequantisation gives for element `index`.
  float value(std::size_t index) const {
    const auto group = index / MlxAffine4Bit::groupSize;
    return scales[group] * static_cast<float>(q[index]) + biases[group];
  }
};

// Random q packed as MLX packs them, with scales and biases from `pick`.
template <typename Pick>
Quantised quantised(std::int64_t rows, std::int64_t columns, Pick pick) {
  // The fixed seed gives the same matrix on each run.
  std::mt19937 random(7);
  Quantised result{rows, columns, {}, {}, {}, {}};
  const auto count = static_cast<std::size_t>(rows * columns);
  result.q.resize(count);
  result.packed.assign(count / 8, 0);
  for (std::size_t i = 0; i < count; ++i) {
    result.q[i] = static_cast<std::uint8_t>(random() % 16);
    // Eight values share a 32-bit word, lowest bits first: element 9 goes to word 1, bits 4 to 7.
    result.packed[i / 8] |= std::uint32_t{result.q[i]} << (4 * (i % 8));
  }
  for (std::size_t group = 0; group < count / MlxAffine4Bit::groupSize; ++group) {
    result.scales.push_back(pick(random));
    result.biases.push_back(-pick(random));
  }
  return result;
}

TEST(MlxAffine4Bit, RepackedBlocksDequantiseToTheMlxValuesExactly) {
  // Scales and biases that half precision holds exactly.
  auto matrix = quantised(3, 128, [](std::mt19937& random) { return static_cast<float>(random() % 512) / 256.0f; });
  auto blocks = repackAsQ4_1(matrix.view());
  // 384 elements make 12 blocks of 32. A block takes 20 bytes, two half-precision floats and 16
  // bytes of 4-bit values, so 240 in all.
  EXPECT_EQ(blocks.size(), 3u * 128 / 32 * 20);
  auto values = storedValues(GgufTensorType::q4_1, blocks);
  ASSERT_EQ(values.size(), matrix.q.size());
  for (std::size_t i = 0; i < values.size(); ++i) ASSERT_EQ(values[i], matrix.value(i)) << "element " << i;
}

TEST(MlxAffine4Bit, OtherScalesAreOnlyRoundedToHalfPrecision) {
  auto matrix = quantised(2, 64, [](std::mt19937& random) {
    return std::uniform_real_distribution<float>(0.001f, 0.1f)(random);
  });
  auto values = storedValues(GgufTensorType::q4_1, repackAsQ4_1(matrix.view()));
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto group = i / MlxAffine4Bit::groupSize;
    // Rounding to half precision moves a scale or bias by at most 1/2048 of itself, and q
    // multiplies the scale's error by up to 15. Dividing by 1024 allows twice that.
    const float tolerance = (15 * matrix.scales[group] + std::fabs(matrix.biases[group])) / 1024;
    ASSERT_NEAR(values[i], matrix.value(i), tolerance) << "element " << i;
  }
}

TEST(MlxAffine4Bit, RefusesDataThatDoesNotFitTheShape) {
  auto matrix = quantised(2, 64, [](std::mt19937&) { return 1.0f; });
  auto view = matrix.view();
  // 2 x 96 here and 3 x 64 below both ask for 192 elements where the data holds 128. The view is
  // taken afresh for each case, so that one mismatch cannot hide another.
  view.columns = 96;
  EXPECT_THROW(repackAsQ4_1(view), std::invalid_argument);
  view = matrix.view();
  view.rows = 3;
  EXPECT_THROW(repackAsQ4_1(view), std::invalid_argument);
  view = matrix.view();
  view.scales = view.scales.first(1);
  EXPECT_THROW(repackAsQ4_1(view), std::invalid_argument);
}

}  // namespace
}  // namespace quellmar::platform
