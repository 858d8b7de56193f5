/*
 * Checks that a GgufWriter turns down malformed tensors when they are added and stays usable
 * afterwards. One good tensor goes in first, the bad ones must throw, and the written file is read
 * back to show the good one alone.
 */
#include "platform/llm/linux/GgufWriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "GgufFile.h"
#include "support/TemporaryFolder.h"

namespace quellmar::platform {
namespace {

// Shapes that would end the process in the file's writer, or overflow, are
// refused as they are added; the tensors before them are written whole.
TEST(GgufWriter, RefusesTensorsTheFileCannotHoldAndWritesTheRest) {
  GgufWriter gguf;
  const std::vector<float> row(32, 0.5f);
  gguf.addTensor("kept", {32}, row, GgufTensorType::f32);
  struct Case {
    const char* name;
    std::vector<std::int64_t> shape;
    std::vector<float> values;
  };
  // The first two shapes come to 0 elements and get 0 values, so a comparison of counts alone
  // would let them pass. In the overflowing shape 2^5 * 2^40 * 2^40 is 2^85, which wraps to 0 in
  // 64 bits.
  const Case cases[] = {
      {"zero dimension", {32, 0}, {}},
      {"zero rows of values", {0}, {}},
      {"negative dimension", {32, -1}, row},
      {"overflowing shape", {32, 1ll << 40, 1ll << 40}, row},
      {"fewer values than the shape", {32, 2}, row},
  };
  for (const auto& [name, shape, values] : cases) {
    EXPECT_THROW(gguf.addTensor(name, shape, values, GgufTensorType::f32), std::invalid_argument) << name;
    EXPECT_THROW(gguf.addTensor(name, shape, GgufTensorType::f16, {}), std::invalid_argument) << name;
  }
  EXPECT_THROW(gguf.addTensor("kept", {32}, row, GgufTensorType::f32), std::invalid_argument) << "a second tensor of a name";

  TemporaryFolder folder;
  gguf.write(folder.path() / "model.gguf");
  const GgufFile read(folder.path() / "model.gguf");
  EXPECT_THAT(read.tensorNames(), ::testing::ElementsAre("kept"));
  EXPECT_EQ(read.tensor("kept").values, row);
}

}  // namespace
}  // namespace quellmar::platform
