/*
 * Collects metadata and tensors in a gguf context and writes them out as one file. Setters go
 * straight to the context, while addTensor takes either floats, which it encodes, or bytes already
 * in the stored type; the float form ends in the byte form, so both get the same checks. The
 * context holds only pointers to tensor data, and the writer's state owns the bytes until it is
 * destroyed. Nothing reaches the disk before write, which builds a partial file and renames it.
 */
#include "platform/llm/linux/GgufWriter.h"

#include <ggml.h>
#include <gguf.h>

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace quellmar::platform {

namespace {

// F32 leaves the switch for the final return, so that every path returns a type.
ggml_type ggmlType(GgufTensorType type) {
  switch (type) {
    case GgufTensorType::f16:
      return GGML_TYPE_F16;
    case GgufTensorType::q4_1:
      return GGML_TYPE_Q4_1;
    case GgufTensorType::q8_0:
      return GGML_TYPE_Q8_0;
    case GgufTensorType::f32:
      break;
  }
  return GGML_TYPE_F32;
}

// The number of values of a tensor of this shape, checked: every dimension
// at least 1, rows whole blocks of the type, a name the file can hold.
std::int64_t checkedValueCount(std::string_view name, const std::vector<std::int64_t>& shape, ggml_type type) {
  auto refuse = [&] { return std::invalid_argument("tensor " + std::string(name) + " has an unsupported name or shape"); };
  if (shape.empty() || shape.size() > GGML_MAX_DIMS || name.size() >= GGML_MAX_NAME ||
      shape[0] % ggml_blck_size(type) != 0)
    throw refuse();
  std::int64_t count = 1;
  // Catches what the block test lets through: a first dimension of 0 is divisible by any block
  // size but is refused here. A product beyond 64 bits is refused too, instead of wrapping to a
  // plausible count.
  for (const auto dimension : shape)
    if (dimension < 1 || __builtin_mul_overflow(count, dimension, &count)) throw refuse();
  return count;
}

}  // namespace

// Decodes whole blocks only; bytes after the last full block are ignored. For q8_0, with 34 bytes
// per block of 32 values, 68 bytes give 64 values.
std::vector<float> storedValues(GgufTensorType type, std::span<const std::byte> data) {
  const auto ggml = ggmlType(type);
  const auto blocks = data.size() / ggml_type_size(ggml);
  std::vector<float> values(blocks * static_cast<std::size_t>(ggml_blck_size(ggml)));
  // Copied directly, since ggml's type traits have no to_float for F32.
  if (type == GgufTensorType::f32) {
    std::memcpy(values.data(), data.data(), values.size() * sizeof(float));
    return values;
  }
  ggml_get_type_traits(ggml)->to_float(data.data(), values.data(), static_cast<std::int64_t>(values.size()));
  return values;
}

struct GgufWriter::State {
  struct FreeContext {
    void operator()(gguf_context* context) const { gguf_free(context); }
  };
  std::unique_ptr<gguf_context, FreeContext> context{gguf_init_empty()};
  // The file reads each tensor's data from here when it is written.
  std::vector<std::vector<std::byte>> tensorData;
};

GgufWriter::GgufWriter() : state_(std::make_unique<State>()) {}
// Defined here, where State is a complete type, as destroying it requires.
GgufWriter::~GgufWriter() = default;

void GgufWriter::setString(std::string_view key, std::string_view value) {
  // The copies supply the terminating zero that a string_view need not have; a value with a zero
  // byte inside ends there.
  gguf_set_val_str(state_->context.get(), std::string(key).c_str(), std::string(value).c_str());
}

void GgufWriter::setUInt32(std::string_view key, std::uint32_t value) {
  gguf_set_val_u32(state_->context.get(), std::string(key).c_str(), value);
}

void GgufWriter::setFloat32(std::string_view key, float value) {
  gguf_set_val_f32(state_->context.get(), std::string(key).c_str(), value);
}

void GgufWriter::setBool(std::string_view key, bool value) {
  gguf_set_val_bool(state_->context.get(), std::string(key).c_str(), value);
}

void GgufWriter::setStrings(std::string_view key, const std::vector<std::string>& values) {
  std::vector<const char*> pointers;
  pointers.reserve(values.size());
  // These point into the caller's strings and are needed only during the call, because gguf copies
  // the texts.
  for (const auto& value : values) pointers.push_back(value.c_str());
  gguf_set_arr_str(state_->context.get(), std::string(key).c_str(), pointers.data(), pointers.size());
}

void GgufWriter::setFloat32s(std::string_view key, const std::vector<float>& values) {
  gguf_set_arr_data(state_->context.get(), std::string(key).c_str(), GGUF_TYPE_FLOAT32, values.data(),
                    values.size());
}

void GgufWriter::setInt32s(std::string_view key, const std::vector<std::int32_t>& values) {
  gguf_set_arr_data(state_->context.get(), std::string(key).c_str(), GGUF_TYPE_INT32, values.data(),
                    values.size());
}

void GgufWriter::addTensor(std::string_view name, const std::vector<std::int64_t>& shape,
                           std::span<const float> values, GgufTensorType storedAs) {
  // There is no encoding from floats to q4_1 here; such tensors come in as finished blocks through
  // the other overload.
  if (storedAs == GgufTensorType::q4_1) throw std::invalid_argument("values are not stored as q4_1");
  if (storedAs == GgufTensorType::q8_0 && (shape.empty() || shape[0] % ggml_blck_size(GGML_TYPE_Q8_0) != 0))
    throw std::invalid_argument("tensor " + std::string(name) + " has rows that q8_0 cannot hold");
  if (static_cast<std::uint64_t>(checkedValueCount(name, shape, ggmlType(storedAs))) != values.size())
    throw std::invalid_argument("tensor " + std::string(name) + " has the wrong number of values");
  // Sizing all values as one row is exact because each row is whole blocks: a q8_0 shape {64, 2}
  // has 128 values, 4 blocks and 136 bytes.
  std::vector<std::byte> data(ggml_row_size(ggmlType(storedAs), static_cast<std::int64_t>(values.size())));
  switch (storedAs) {
    case GgufTensorType::f16:
      ggml_fp32_to_fp16_row(values.data(), reinterpret_cast<ggml_fp16_t*>(data.data()),
                            static_cast<std::int64_t>(values.size()));
      break;
    case GgufTensorType::q8_0: {
      // checkedValueCount has already ruled out a zero row length.
      const auto rows = static_cast<std::int64_t>(values.size()) / shape[0];
      ggml_quantize_chunk(GGML_TYPE_Q8_0, values.data(), data.data(), 0, rows, shape[0], nullptr);
      break;
    }
    default:
      std::memcpy(data.data(), values.data(), data.size());
  }
  addTensor(name, shape, storedAs, std::move(data));
}

void GgufWriter::addTensor(std::string_view name, const std::vector<std::int64_t>& shape, GgufTensorType type,
                           std::vector<std::byte> data) {
  const auto ggml = ggmlType(type);
  const auto count = checkedValueCount(name, shape, ggml);
  if (data.size() != ggml_row_size(ggml, count))
    throw std::invalid_argument("tensor " + std::string(name) + " has the wrong number of bytes");
  // The file would end the process on a second tensor of the name.
  if (gguf_find_tensor(state_->context.get(), std::string(name).c_str()) >= 0)
    throw std::invalid_argument("tensor " + std::string(name) + " is there already");

  // Later additions may move the inner vectors, but moving a vector keeps its heap buffer, so the
  // data pointers given to gguf stay valid.
  auto& stored = state_->tensorData.emplace_back(std::move(data));
  ggml_tensor tensor{};
  tensor.type = ggml;
  // Unused dimensions must be 1, not 0, or the tensor would count as empty.
  for (std::size_t i = 0; i < GGML_MAX_DIMS; ++i) tensor.ne[i] = i < shape.size() ? shape[i] : 1;
  tensor.nb[0] = ggml_type_size(ggml);
  // The first stride is per block, so a row's stride comes from ggml_row_size and not from nb[0] *
  // ne[0]. For q4_1 with rows of 64 values, nb[0] is 20 and nb[1] is 40; the higher strides are
  // plain products.
  tensor.nb[1] = ggml_row_size(ggml, tensor.ne[0]);
  for (std::size_t i = 2; i < GGML_MAX_DIMS; ++i) tensor.nb[i] = tensor.nb[i - 1] * tensor.ne[i - 1];
  // No terminator is copied: the tensor starts zeroed and the checked name is shorter than the
  // field, so a zero follows it.
  std::memcpy(tensor.name, name.data(), name.size());
  tensor.data = stored.data();
  gguf_add_tensor(state_->context.get(), &tensor);
}

void GgufWriter::write(const std::filesystem::path& path) const {
  // A name of this writer's own, so that two processes repacking one model
  // never write into one file.
  static std::atomic<unsigned> written{0};
  // The process id separates processes and the counter separates calls within one. Appending to
  // the target's own path keeps the partial file in the same folder, so the rename stays on one
  // file system.
  auto partial = path;
  partial += ".partial-" + std::to_string(::getpid()) + "-" + std::to_string(written++);
  // False asks for the tensor data as well as the metadata.
  if (!gguf_write_to_file(state_->context.get(), partial.c_str(), false)) {
    std::filesystem::remove(partial);
    throw std::runtime_error("could not write " + partial.string());
  }
  std::error_code error;
  // The rename replaces an existing file in one step, so a reader of the path finds the old file
  // or the complete new one. The error_code form does not throw, which leaves room to remove the
  // partial file first.
  std::filesystem::rename(partial, path, error);
  if (error) {
    std::filesystem::remove(partial);
    throw std::runtime_error("could not move " + partial.string() + " into place: " + error.message());
  }
}

}  // namespace quellmar::platform
