/*
 * Writes small MLX model folders and checks what MlxCheckpoint reads from them: quantisation
 * settings, dense values, and errors for broken input. The fixture collects tensors in memory, and
 * they reach the disk when a test opens the folder, so config and tensors have to be set up before
 * that. The last test carries on through addWeight and GgufWriter and reads the resulting file
 * back.
 */
#include "platform/llm/linux/MlxCheckpoint.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "GgufFile.h"
#include "platform/llm/ModelRuntimeError.h"
#include "platform/llm/linux/fake/MlxQuantiser.h"
#include "platform/llm/linux/GgufTensors.h"
#include "support/TemporaryFolder.h"

namespace quellmar::platform {
namespace {

using ::testing::HasSubstr;

// The same seed gives the same values, so tests pass different seeds to keep their matrices apart.
std::vector<float> randomValues(std::size_t count, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::normal_distribution<float> normal(0.0f, 0.05f);
  std::vector<float> values(count);
  for (auto& value : values) value = normal(random);
  return values;
}

// A folder with config.json and one safetensors file.
class MlxCheckpointTest : public ::testing::Test {
 protected:
  void writeConfig(const std::string& json) { std::ofstream(folder.path() / "config.json") << json; }
  // The tensors are written again on each call, so a test can add more between two opens.
  std::unique_ptr<MlxCheckpoint> open() {
    file.write(folder.path() / "model.safetensors");
    return MlxCheckpoint::open(folder.path());
  }
  // Opens the folder and returns the error's message. An exception of another type is not caught
  // and fails the test.
  std::string failureOf() {
    try {
      open();
    } catch (const ModelRuntimeError& error) {
      EXPECT_EQ(error.kind(), ModelRuntimeErrorKind::invalidModel);
      return error.what();
    }
    // Matches none of the expected fragments, so an open that wrongly succeeds shows up in the
    // caller's check.
    return "no failure";
  }

  TemporaryFolder folder;
  SafetensorsWriter file;
};

TEST_F(MlxCheckpointTest, QuantisedWeightsComeOutByMlxsFormulaForEveryBitWidth) {
  // The entry "three" stands beside "quantization" and not inside it, and the test expects module
  // "three" to keep the group size 64. The config says 4 bits for the whole model, yet each module
  // must report the width its tensors were packed with.
  writeConfig(R"({"quantization": {"group_size": 64, "bits": 4}, "three": {"group_size": 32},
                  "model_type": "test"})");
  struct Case {
    std::string module;
    int bits;
    std::int64_t groupSize;
  };
  // Per-module entries under "quantization" override the model's group size.
  const Case cases[] = {{"four", 4, 64}, {"eight", 8, 64}, {"three", 3, 64}, {"six", 6, 64}, {"two", 2, 64}};
  std::vector<MlxQuantisedMatrix> matrices;
  for (const auto& [module, bits, groupSize] : cases) {
    // The width doubles as the seed, so each module has values of its own and a mix-up between
    // modules would be noticed.
    matrices.push_back(quantiseMlx(randomValues(3 * 128, bits), 3, 128, bits, groupSize));
    addQuantised(file, module, matrices.back());
  }
  const auto checkpoint = open();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].module);
    const auto quantisation = checkpoint->quantisation(cases[i].module);
    ASSERT_TRUE(quantisation);
    EXPECT_EQ(quantisation->bits, cases[i].bits);
    EXPECT_EQ(quantisation->groupSize, cases[i].groupSize);
    const auto dense = checkpoint->values(cases[i].module + ".weight");
    EXPECT_EQ(dense.shape, (std::vector<std::int64_t>{3, 128}));
    ASSERT_EQ(dense.values.size(), 3u * 128);
    // The dense values are row by row: row 1, column 2 is element 130.
    for (std::int64_t row = 0; row < 3; ++row)
      for (std::int64_t column = 0; column < 128; ++column)
        ASSERT_EQ(dense.values[row * 128 + column], matrices[i].value(row, column)) << row << "," << column;
  }
}

TEST_F(MlxCheckpointTest, FloatTensorsAreReadFromEachElementType) {
  writeConfig(R"({"model_type": "test"})");
  // 65504 is the largest finite half-precision value, 0x7BFF. The other three are exact in all the
  // types tested.
  const std::vector<float> values{1.0f, -2.5f, 0.15625f, 65504.0f};
  file.addF32("f32", {2, 2}, values);
  file.addBF16("bf16", {4}, values);
  const std::vector<std::uint16_t> halves{0x3C00, 0xC100, 0x3100, 0x7BFF};  // the same values in half precision
  std::vector<std::byte> halfBytes(8);
  std::memcpy(halfBytes.data(), halves.data(), 8);
  file.add("f16", "F16", {4}, halfBytes);
  // The size is right for one 32-bit integer, so the folder still opens and the failure comes when
  // the values are asked for as floats.
  file.add("i32", "I32", {1}, std::vector<std::byte>(4));
  const auto checkpoint = open();
  EXPECT_EQ(checkpoint->values("f32").values, values);
  EXPECT_EQ(checkpoint->values("f32").shape, (std::vector<std::int64_t>{2, 2}));
  EXPECT_EQ(checkpoint->values("f16").values, values);
  // bfloat16 has 8 significant bits, so its values just below 65536 are 256 apart. 65504 lies
  // between 65280 and 65536 and rounds to the nearer one, 65536.
  EXPECT_EQ(checkpoint->values("bf16").values, (std::vector<float>{1.0f, -2.5f, 0.15625f, 65536.0f}));
  try {
    checkpoint->values("i32");
    FAIL() << "an integer tensor was read as floats";
  } catch (const ModelRuntimeError& error) {
    EXPECT_THAT(error.what(), HasSubstr("i32"));
    EXPECT_THAT(error.what(), HasSubstr("I32"));
  }
  EXPECT_THAT([&] { checkpoint->tensor("absent"); }, ::testing::Throws<ModelRuntimeError>());
}

TEST_F(MlxCheckpointTest, BrokenFoldersFailNamingTheFault) {
  // No config has been written yet, while open() does write the tensor file, so the config is what
  // is missing.
  EXPECT_THAT(failureOf(), HasSubstr("config.json"));
  writeConfig("[1, 2]");
  EXPECT_THAT(failureOf(), HasSubstr("not a JSON object"));
  writeConfig(R"({"model_type": "test"})");
  // The quantised tensor stays in the writer for the rest of the test; from here on the config
  // alone changes.
  addQuantised(file, "layer", quantiseMlx(randomValues(4 * 64, 1), 1, 4 * 64));
  // No group size anywhere in config.json.
  EXPECT_THAT([&] { open()->quantisation("layer"); }, ::testing::ThrowsMessage<ModelRuntimeError>(HasSubstr("group size")));
  // Group sizes that overflow the row length of four groups, or are no count at all.
  for (const char* groupSize : {"4611686018427387904", "9223372036854775807", "-64", "0"}) {
    // 2^62 times the four groups of a row is 2^64, which wraps to 0 in 64 bits, so an unchecked
    // product could pass for a real length.
    writeConfig(std::string(R"({"quantization": {"group_size": )") + groupSize + "}}");
    EXPECT_THAT([&] { open()->quantisation("layer"); }, ::testing::Throws<ModelRuntimeError>()) << groupSize;
  }
}

TEST_F(MlxCheckpointTest, FourBitWeightsBecomeQ4_1BlocksWithTheSameValuesAndOthersQ8_0) {
  writeConfig(R"({"quantization": {"group_size": 64, "bits": 4}, "eight": {"group_size": 64, "bits": 8}})");
  const auto four = quantiseMlx(randomValues(2 * 128, 3), 2, 128, 4);
  const auto eight = quantiseMlx(randomValues(2 * 64, 4), 2, 64, 8);
  const auto plain = randomValues(2 * 3, 5);
  addQuantised(file, "four", four);
  addQuantised(file, "eight", eight);
  file.addF32("plain.weight", {2, 3}, plain);
  const auto checkpoint = open();

  GgufWriter gguf;
  // addWeight takes the module's name without ".weight" and finds the tensors that belong to it.
  // The GGUF name is passed in full.
  addWeight(gguf, *checkpoint, "four", "blk.0.four.weight");
  addWeight(gguf, *checkpoint, "eight", "blk.0.eight.weight");
  addWeight(gguf, *checkpoint, "plain", "blk.0.plain.weight");
  const auto path = folder.path() / "out.gguf";
  gguf.write(path);

  const GgufFile read(path);
  const auto storedFour = read.tensor("blk.0.four.weight");
  EXPECT_EQ(storedFour.type, GGML_TYPE_Q4_1);
  ASSERT_EQ(storedFour.values.size(), 2u * 128);
  // bfloat16 scales and biases of this size are exact in half precision.
  for (std::int64_t i = 0; i < 2 * 128; ++i)
    ASSERT_FLOAT_EQ(storedFour.values[i], four.value(i / 128, i % 128)) << i;

  const auto storedEight = read.tensor("blk.0.eight.weight");
  // Q8_0 stores a block of 32 in steps of its largest magnitude / 127. The values have a deviation
  // of 0.05; a largest magnitude of 0.2 gives steps near 0.0016 and errors near 0.0008, inside the
  // 0.002 allowed.
  EXPECT_EQ(storedEight.type, GGML_TYPE_Q8_0);
  for (std::int64_t i = 0; i < 2 * 64; ++i)
    ASSERT_NEAR(storedEight.values[i], eight.value(i / 64, i % 64), 0.002) << i;

  const auto storedPlain = read.tensor("blk.0.plain.weight");
  // A module without scales is not quantised on the way: it stays in 32-bit floats and must match
  // bit for bit.
  EXPECT_EQ(storedPlain.type, GGML_TYPE_F32);
  EXPECT_EQ(storedPlain.values, plain);
}

}  // namespace
}  // namespace quellmar::platform
