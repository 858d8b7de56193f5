#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quellmar::platform {

// How a tensor's values are stored in the file.
enum class GgufTensorType { f32, f16, q4_1, q8_0 };

// The values that llama.cpp reads from `data`, stored as `type`.
std::vector<float> storedValues(GgufTensorType type, std::span<const std::byte> data);

// Builds a model file in llama.cpp's format: key-value metadata and
// tensors, written in one go.
class GgufWriter {
 public:
  GgufWriter();
  ~GgufWriter();
  GgufWriter(const GgufWriter&) = delete;
  GgufWriter& operator=(const GgufWriter&) = delete;

  void setString(std::string_view key, std::string_view value);
  void setUInt32(std::string_view key, std::uint32_t value);
  void setFloat32(std::string_view key, float value);
  void setBool(std::string_view key, bool value);
  void setStrings(std::string_view key, const std::vector<std::string>& values);
  void setFloat32s(std::string_view key, const std::vector<float>& values);
  void setInt32s(std::string_view key, const std::vector<std::int32_t>& values);

  // `shape` lists the dimensions innermost first (a row's length first), as
  // the file stores them; `values` holds them in that order. Stored as
  // q8_0 they are quantised (rows of a multiple of 32 values); as q4_1
  // they cannot be stored.
  void addTensor(std::string_view name, const std::vector<std::int64_t>& shape, std::span<const float> values,
                 GgufTensorType storedAs);
  // The same with values already in the stored form.
  void addTensor(std::string_view name, const std::vector<std::int64_t>& shape, GgufTensorType type,
                 std::vector<std::byte> data);

  // Writes to a temporary file beside `path` and renames it into place, so
  // a half-written file is never found there. Throws std::runtime_error.
  void write(const std::filesystem::path& path) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace quellmar::platform
