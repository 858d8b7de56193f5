#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/llm/SafetensorsFile.h"

namespace quellmar::platform {

// A tensor's values as 32-bit floats; `shape` lists the dimensions
// outermost first, as safetensors and MLX do.
struct DenseTensor {
  std::vector<std::int64_t> shape;
  std::vector<float> values;
};

// How a quantised weight is stored: MLX's affine quantisation, `bits` per
// value, a scale and a bias per group of `groupSize` values of a row.
struct MlxQuantisation {
  int bits = 0;
  std::int64_t groupSize = 0;
};

// A downloaded model folder in MLX's layout: config.json and the tensors of
// every "*.safetensors" file in it. A quantised weight "<module>.weight" is
// a U32 tensor of packed values beside "<module>.scales" and
// "<module>.biases".
class MlxCheckpoint {
 public:
  // Throws ModelRuntimeError (invalidModel) naming the file and the fault.
  static std::unique_ptr<MlxCheckpoint> open(const std::filesystem::path& folder);

  const std::filesystem::path& folder() const { return folder_; }
  const nlohmann::json& config() const { return config_; }

  bool contains(std::string_view tensor) const;
  // Every tensor's name, sorted.
  std::vector<std::string> names() const;
  // Throws ModelRuntimeError (invalidModel) naming a missing tensor.
  const SafetensorsTensor& tensor(std::string_view name) const;

  // The quantisation of "<module>.weight", or none when it is stored as
  // floats. Throws ModelRuntimeError (invalidModel) when its tensors do
  // not fit one another.
  std::optional<MlxQuantisation> quantisation(std::string_view module) const;
  // The values of a tensor: "<module>.weight" of a quantised module comes
  // out dequantised by MLX's formula (scale × q + bias), other tensors are
  // converted from F32, F16 or BF16. Throws ModelRuntimeError
  // (invalidModel) naming the tensor and an element type it cannot read.
  DenseTensor values(std::string_view name) const;

  ~MlxCheckpoint();

 private:
  MlxCheckpoint() = default;

  std::filesystem::path folder_;
  nlohmann::json config_;
  std::vector<std::unique_ptr<SafetensorsFile>> files_;
  std::map<std::string, const SafetensorsTensor*, std::less<>> tensors_;
};

}  // namespace quellmar::platform
