/*
 * Presents a folder of MLX weights as one set of named tensors and expands them to floats. Opening
 * reads config.json and indexes the tensors of the .safetensors files by name; the index points
 * into the opened files, which the checkpoint keeps. Reading values looks a tensor up, and for a
 * packed weight first derives the bit width from the shapes of its weight and scales and the
 * configured group size. What does not fit ends in ModelRuntimeError (invalidModel).
 */
#include "platform/llm/linux/MlxCheckpoint.h"

#include <ggml.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>

#include "platform/llm/MlxPacking.h"
#include "platform/llm/linux/MlxConfig.h"
#include "platform/llm/ModelRuntimeError.h"

namespace quellmar::platform {

namespace {

[[noreturn]] void fail(const std::string& what) { throw ModelRuntimeError(ModelRuntimeErrorKind::invalidModel, what); }

// An empty shape counts as 1, a scalar; [2, 3, 4] counts as 24.
std::int64_t elementCount(const std::vector<std::int64_t>& shape) {
  std::int64_t count = 1;
  for (auto dimension : shape) count *= dimension;
  return count;
}

// Widens a tensor to 32-bit floats. The data must hold as many elements as the shape counts.
// Integer types are refused, so packed U32 weights have to be expanded by values instead.
std::vector<float> floatsOf(std::string_view name, const SafetensorsTensor& tensor) {
  const auto count = static_cast<std::size_t>(elementCount(tensor.shape));
  std::vector<float> values(count);
  const auto* bytes = tensor.data.data();
  if (tensor.dtype == "F32") {
    std::memcpy(values.data(), bytes, count * 4);
  } else if (tensor.dtype == "BF16") {
    for (std::size_t i = 0; i < count; ++i) {
      std::uint16_t bits;
      std::memcpy(&bits, bytes + 2 * i, 2);
      // BF16 is the upper half of a 32-bit float, so the shift loses nothing: 0x3F80 becomes
      // 0x3F800000, which is 1.0.
      values[i] = std::bit_cast<float>(static_cast<std::uint32_t>(bits) << 16);
    }
  } else if (tensor.dtype == "F16") {
    ggml_fp16_to_fp32_row(reinterpret_cast<const ggml_fp16_t*>(bytes), values.data(),
                          static_cast<std::int64_t>(count));
  } else {
    fail("tensor " + std::string(name) + " has the element type " + tensor.dtype + ", which cannot be read");
  }
  return values;
}

// A module's group size from config.json: its own entry under
// "quantization" when it has one, else the model's.
std::optional<std::int64_t> configuredGroupSize(const nlohmann::json& config, std::string_view module) {
  const auto found = config.find("quantization");
  // No group size is not yet an error here; quantisation fails on it, and asks just for modules
  // that have scales.
  if (found == config.end() || !found->is_object()) return std::nullopt;
  const auto own = found->find(std::string(module));
  // The module's own entry comes first. One that is not an object, or has no integer group_size,
  // falls through to the model-wide setting.
  for (const auto* entry : {own != found->end() ? &*own : nullptr, &*found}) {
    if (entry && entry->is_object() && entry->contains("group_size") && (*entry)["group_size"].is_number_integer())
      return settingCount((*entry)["group_size"], "quantization.group_size");
  }
  return std::nullopt;
}

}  // namespace

MlxCheckpoint::~MlxCheckpoint() = default;

std::unique_ptr<MlxCheckpoint> MlxCheckpoint::open(const std::filesystem::path& folder) {
  std::unique_ptr<MlxCheckpoint> checkpoint(new MlxCheckpoint);
  checkpoint->folder_ = folder;
  const auto configPath = folder / "config.json";
  std::ifstream configFile(configPath);
  if (!configFile) fail("no config.json in " + folder.string());
  // Parsing without exceptions gives a discarded value for malformed text, which is no object
  // either, so the next check catches both cases.
  checkpoint->config_ = nlohmann::json::parse(configFile, nullptr, false);
  if (!checkpoint->config_.is_object()) fail(configPath.string() + " is not a JSON object");

  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (it->path().extension() == ".safetensors") files.push_back(it->path());
  if (files.empty()) fail("no .safetensors file in " + folder.string());
  // Directory order is unspecified; sorting opens the files in the same order on every run.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    // The index stores the addresses of this file's tensors, so the file has to stay in files_ for
    // as long as the index is used.
    auto& opened = checkpoint->files_.emplace_back(SafetensorsFile::open(file));
    for (const auto& [name, tensor] : opened->tensors())
      if (!checkpoint->tensors_.emplace(name, &tensor).second)
        fail("tensor " + name + " is in more than one file of " + folder.string());
  }
  return checkpoint;
}

bool MlxCheckpoint::contains(std::string_view tensor) const { return tensors_.find(tensor) != tensors_.end(); }

std::vector<std::string> MlxCheckpoint::names() const {
  std::vector<std::string> all;
  all.reserve(tensors_.size());
  for (const auto& [name, tensor] : tensors_) all.push_back(name);
  return all;
}

// The reference points into an opened file and must not outlive the checkpoint.
const SafetensorsTensor& MlxCheckpoint::tensor(std::string_view name) const {
  const auto found = tensors_.find(name);
  if (found == tensors_.end()) fail("the model has no tensor " + std::string(name));
  return *found->second;
}

// Gives nothing for a weight that is not U32 or has no scales, which means that it is not
// quantised. Once scales exist, missing biases or a missing group size are errors.
std::optional<MlxQuantisation> MlxCheckpoint::quantisation(std::string_view module) const {
  const auto base = std::string(module);
  const auto& weight = tensor(base + ".weight");
  if (weight.dtype != "U32" || !contains(base + ".scales")) return std::nullopt;
  const auto& scales = tensor(base + ".scales");
  const auto& biases = tensor(base + ".biases");
  const auto groupSize = configuredGroupSize(config_, module);
  if (!groupSize || *groupSize <= 0) fail("config.json gives no group size for " + base);
  // Weight, scales and biases must agree in all dimensions but the last, where the weight counts
  // 32-bit words and the others count groups. The empty shape is ruled out first, since the later
  // checks need a last dimension.
  if (weight.shape.empty() || scales.shape.size() != weight.shape.size() || biases.shape != scales.shape ||
      !std::equal(weight.shape.begin(), weight.shape.end() - 1, scales.shape.begin()))
    fail("the quantised tensors of " + base + " do not fit one another");
  // The shapes are bounded by the file, the group size is not.
  std::int64_t columns = 0;
  std::int64_t packedBits = 0;
  const bool fits = !__builtin_mul_overflow(scales.shape.back(), *groupSize, &columns) &&
                    !__builtin_mul_overflow(weight.shape.back(), 32, &packedBits);
  // The width is the row's packed bits over its values: 16 words and 2 groups of 64 give 512 / 128
  // = 4 bits. Overflowed products are not divided.
  const auto bits = fits ? packedBits / columns : 0;
  // Multiplying back finds a division with a remainder: 9 words for one group of 64 give 288 / 64
  // = 4, but 4 × 64 is 256.
  if (!fits || bits * columns != packedBits ||
      !(bits == 2 || bits == 3 || bits == 4 || bits == 5 || bits == 6 || bits == 8))
    fail("the quantised tensors of " + base + " hold no known bit width");
  return MlxQuantisation{static_cast<int>(bits), *groupSize};
}

DenseTensor MlxCheckpoint::values(std::string_view name) const {
  const auto& stored = tensor(name);
  constexpr std::string_view weightSuffix = ".weight";
  // Everything but a U32 weight is read as it is stored, scales and biases included.
  if (!name.ends_with(weightSuffix) || stored.dtype != "U32") return {stored.shape, floatsOf(name, stored)};
  const auto module = name.substr(0, name.size() - weightSuffix.size());
  const auto quantised = quantisation(module);
  // The type is known to be U32 here, so an empty result means that the scales are missing.
  if (!quantised) fail("tensor " + std::string(name) + " has the element type U32 without scales and biases");

  const auto scales = floatsOf(std::string(module) + ".scales", tensor(std::string(module) + ".scales"));
  const auto biases = floatsOf(std::string(module) + ".biases", tensor(std::string(module) + ".biases"));
  auto shape = stored.shape;
  const auto wordsPerRow = shape.back();
  // From words to values: 24 words at 6 bits are 768 / 6 = 128 columns. quantisation has checked
  // that this divides evenly.
  shape.back() = wordsPerRow * 32 / quantised->bits;
  const auto columns = shape.back();
  // Leading dimensions are flattened into rows: [2, 3, 128] is read as 6 rows of 128.
  const auto rows = elementCount(shape) / columns;
  const auto bits = static_cast<unsigned>(quantised->bits);
  std::vector<float> values(static_cast<std::size_t>(rows * columns));
  for (std::int64_t row = 0; row < rows; ++row) {
    // Each row starts on a word of its own, so the offset is in whole words of 4 bytes and the
    // column index restarts at 0.
    const auto* words = stored.data.data() + row * wordsPerRow * 4;
    for (std::int64_t column = 0; column < columns; ++column) {
      const auto q = static_cast<float>(unpackMlxValue(words, static_cast<std::uint64_t>(column), bits));
      // Groups are numbered through all rows: with 128 columns in groups of 64, row 3, column 70
      // is in group 3 × 2 + 1 = 7.
      const auto group = static_cast<std::size_t>(row * (columns / quantised->groupSize) + column / quantised->groupSize);
      values[static_cast<std::size_t>(row * columns + column)] = scales[group] * q + biases[group];
    }
  }
  return {std::move(shape), std::move(values)};
}

}  // namespace quellmar::platform
