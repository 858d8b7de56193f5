/*
 * Feeds hand-made safetensors files to SafetensorsFile::open and checks what it reads and what it
 * refuses. The fixture's write puts together the format's three parts, a length, a JSON header and
 * the data, so a test can state a faulty header literally. Refusals must arrive as
 * ModelRuntimeError, for malformed headers with the kind invalidModel.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "platform/llm/ModelRuntimeError.h"
#include "platform/llm/SafetensorsFile.h"

namespace quellmar::platform {
namespace {

namespace fs = std::filesystem;

class SafetensorsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time from overwriting each other's
    // file.
    path_ = fs::temp_directory_path() / ("quellmar-safetensors-" + std::to_string(::getpid()) + ".safetensors");
  }
  void TearDown() override { fs::remove(path_); }

  // A file with this header and these data bytes.
  const fs::path& write(const std::string& header, const std::string& data) {
    // The header's length comes first, as eight bytes with the lowest first: a header of 300
    // bytes, 0x12C, starts the file with 2C 01 and six zeros.
    std::string bytes(8, '\0');
    auto length = static_cast<std::uint64_t>(header.size());
    for (int i = 0; i < 8; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>(length >> (8 * i));
    std::ofstream(path_, std::ios::binary) << bytes << header << data;
    return path_;
  }

  fs::path path_;
};

TEST_F(SafetensorsFileTest, ReadsTensorsAndMetadata) {
  // The explicit length is needed because the bytes contain zeros, at which a plain C string would
  // end. They are the 32-bit numbers 1 and 2, then 1.0 and 2.0 in half precision.
  const std::string data("\x01\x00\x00\x00\x02\x00\x00\x00\x00\x3c\x00\x40", 12);
  auto file = SafetensorsFile::open(
      write(R"({"__metadata__": {"format": "mlx"},
               "a.weight": {"dtype": "U32", "shape": [1, 2], "data_offsets": [0, 8]},
               "a.scales": {"dtype": "F16", "shape": [2], "data_offsets": [8, 12]}})",
            data));
  ASSERT_EQ(file->tensors().size(), 2u);
  const auto& weight = file->tensors().at("a.weight");
  EXPECT_EQ(weight.dtype, "U32");
  EXPECT_EQ(weight.shape, (std::vector<std::int64_t>{1, 2}));
  ASSERT_EQ(weight.data.size(), 8u);
  std::uint32_t second = 0;
  // Copied rather than read through a cast pointer, since the tensor's bytes need not be aligned
  // for a 32-bit number.
  std::memcpy(&second, weight.data.data() + 4, 4);
  EXPECT_EQ(second, 2u);
  EXPECT_EQ(file->tensors().at("a.scales").data.size(), 4u);
  EXPECT_EQ(file->metadata().at("format"), "mlx");
}

TEST_F(SafetensorsFileTest, RefusesBrokenOrHostileFiles) {
  struct Case {
    const char* fault;
    std::string header;
    std::string data;
  };
  const std::string eight(8, '\0');
  // The offsets count from the start of the data, which has 8 bytes in most cases. Three F32
  // values would need 12 bytes, not 8. 4294967296 squared is 2^64, which wraps to 0 in 64 bits, so
  // the product must be checked for overflow. 9223372036854775808 is 2^63, one more than int64
  // holds, and must be refused even after a zero dimension.
  const Case cases[] = {
      {"not JSON", "{not json", eight},
      {"not an object", "[1, 2]", eight},
      {"unknown type", R"({"t": {"dtype": "Q4", "shape": [2], "data_offsets": [0, 8]}})", eight},
      {"shape and bytes differ", R"({"t": {"dtype": "F32", "shape": [3], "data_offsets": [0, 8]}})", eight},
      {"past the end", R"({"t": {"dtype": "F32", "shape": [4], "data_offsets": [0, 16]}})", eight},
      {"reversed offsets", R"({"t": {"dtype": "F32", "shape": [0], "data_offsets": [8, 0]}})", eight},
      {"negative dimension", R"({"t": {"dtype": "F32", "shape": [-2], "data_offsets": [0, 8]}})", eight},
      {"overflowing shape",
       R"({"t": {"dtype": "F32", "shape": [4294967296, 4294967296], "data_offsets": [0, 8]}})", eight},
      {"zero dimension", R"({"t": {"dtype": "F32", "shape": [32, 0], "data_offsets": [0, 0]}})", eight},
      {"dimension past int64 after a zero",
       R"({"t": {"dtype": "F32", "shape": [0, 9223372036854775808], "data_offsets": [0, 0]}})", eight},
      {"overlap",
       R"({"a": {"dtype": "F32", "shape": [2], "data_offsets": [0, 8]},
           "b": {"dtype": "F32", "shape": [1], "data_offsets": [4, 8]}})",
       eight},
      {"missing offsets", R"({"t": {"dtype": "F32", "shape": [2]}})", eight},
      {"metadata not text", R"({"__metadata__": {"n": 1}})", ""},
  };
  for (const auto& [fault, header, data] : cases) {
    try {
      SafetensorsFile::open(write(header, data));
      ADD_FAILURE() << fault;
    } catch (const ModelRuntimeError& error) {
      EXPECT_EQ(error.kind(), ModelRuntimeErrorKind::invalidModel) << fault;
    }
  }
}

TEST_F(SafetensorsFileTest, RefusesAHeaderLengthBeyondTheFile) {
  // The length field reads 2^63 - 1 with just "{}" after it, so adding the 8 bytes of the field
  // itself would overflow a signed 64-bit number.
  std::string bytes("\xff\xff\xff\xff\xff\xff\xff\x7f{}", 10);
  std::ofstream(path_, std::ios::binary) << bytes;
  EXPECT_THROW(SafetensorsFile::open(path_), ModelRuntimeError);
  EXPECT_THROW(SafetensorsFile::open(path_.string() + ".missing"), ModelRuntimeError);
}

}  // namespace
}  // namespace quellmar::platform
