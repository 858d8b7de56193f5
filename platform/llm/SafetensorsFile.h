#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace quellmar::platform {

// One tensor of a safetensors file: its element type as the file names it
// ("U32", "F16", "BF16", "F32", ...), its shape (outermost first) and bytes.
struct SafetensorsTensor {
  std::string dtype;
  std::vector<std::int64_t> shape;
  std::span<const std::byte> data;
};

// A safetensors file mapped into memory, checked on opening: a header that
// is JSON of the documented form, known element types, shapes without a zero
// dimension, and byte ranges that match the shapes, lie inside the file and
// do not overlap.
class SafetensorsFile {
 public:
  // Throws ModelRuntimeError (invalidModel) naming the file and the fault.
  static std::unique_ptr<SafetensorsFile> open(const std::filesystem::path& path);
  ~SafetensorsFile();
  SafetensorsFile(const SafetensorsFile&) = delete;
  SafetensorsFile& operator=(const SafetensorsFile&) = delete;

  const std::map<std::string, SafetensorsTensor>& tensors() const { return tensors_; }
  // The "__metadata__" entries.
  const std::map<std::string, std::string>& metadata() const { return metadata_; }

 private:
  SafetensorsFile() = default;

  void* mapping_ = nullptr;
  std::size_t size_ = 0;
  std::map<std::string, SafetensorsTensor> tensors_;
  std::map<std::string, std::string> metadata_;
};

// Bytes per element of a safetensors element type, or 0 for an unknown one.
std::size_t safetensorsElementSize(std::string_view dtype);

}  // namespace quellmar::platform
