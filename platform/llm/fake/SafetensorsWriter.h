#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quellmar::platform {

// Builds a safetensors file for tests: tensors added in any order, written
// with a header in the documented form.
class SafetensorsWriter {
 public:
  // `shape` outermost first; `data` holds the elements of `dtype` ("F32",
  // "BF16", "U32", ...) in row-major order.
  void add(std::string name, std::string dtype, std::vector<std::int64_t> shape, std::vector<std::byte> data);
  void addF32(std::string name, std::vector<std::int64_t> shape, std::span<const float> values);
  // Rounded to bfloat16, as MLX stores most float tensors.
  void addBF16(std::string name, std::vector<std::int64_t> shape, std::span<const float> values);

  // Throws std::runtime_error when the file cannot be written.
  void write(const std::filesystem::path& path) const;

 private:
  struct Tensor {
    std::string name;
    std::string dtype;
    std::vector<std::int64_t> shape;
    std::vector<std::byte> data;
  };
  std::vector<Tensor> tensors_;
};

// `value` rounded to the nearest bfloat16, back as a float.
float roundedToBF16(float value);

}  // namespace quellmar::platform
