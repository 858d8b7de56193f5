/*
 * Reads a GGUF file back so that tests can compare its metadata and tensors with what was meant to
 * be written. Opening it yields two linked contexts, one for the keys and tensor names and one
 * holding the tensor data, and both live as long as the object. Lookups copy their results out, so
 * returned values stay valid after the object is gone.
 */
#pragma once

#include <ggml.h>
#include <gguf.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/llm/linux/GgufWriter.h"

namespace quellmar::platform {

// A written model file read back with gguf.h, its tensors' data loaded.
class GgufFile {
 public:
  explicit GgufFile(const std::filesystem::path& path) {
    // With no_alloc false and a ctx target, gguf also creates a ggml context, loads every tensor's
    // bytes into it and hands it over through data_.
    context_ = gguf_init_from_file(path.c_str(), {.no_alloc = false, .ctx = &data_});
    if (!context_) throw std::runtime_error("cannot read " + path.string());
  }
  // gguf_free does not release the ggml context, so each is freed on its own.
  ~GgufFile() {
    gguf_free(context_);
    ggml_free(data_);
  }
  // A copy would free both contexts a second time.
  GgufFile(const GgufFile&) = delete;
  GgufFile& operator=(const GgufFile&) = delete;

  // A key's value, none when the key is missing or of another type.
  std::optional<std::uint32_t> uint32(const std::string& key) const {
    const auto id = gguf_find_key(context_, key.c_str());
    // The type is checked first because gguf's getters abort the process on a mismatch instead of
    // reporting it.
    if (id < 0 || gguf_get_kv_type(context_, id) != GGUF_TYPE_UINT32) return std::nullopt;
    return gguf_get_val_u32(context_, id);
  }
  std::optional<float> float32(const std::string& key) const {
    const auto id = gguf_find_key(context_, key.c_str());
    if (id < 0 || gguf_get_kv_type(context_, id) != GGUF_TYPE_FLOAT32) return std::nullopt;
    return gguf_get_val_f32(context_, id);
  }
  std::optional<std::string> string(const std::string& key) const {
    const auto id = gguf_find_key(context_, key.c_str());
    if (id < 0 || gguf_get_kv_type(context_, id) != GGUF_TYPE_STRING) return std::nullopt;
    return gguf_get_val_str(context_, id);
  }
  // Empty when the key is missing or not a list of int32.
  std::vector<std::int32_t> int32s(const std::string& key) const {
    const auto id = gguf_find_key(context_, key.c_str());
    // The order matters: the element type may only be asked of an array, and the raw data only of
    // an array without strings.
    if (id < 0 || gguf_get_kv_type(context_, id) != GGUF_TYPE_ARRAY ||
        gguf_get_arr_type(context_, id) != GGUF_TYPE_INT32)
      return {};
    const auto* first = static_cast<const std::int32_t*>(gguf_get_arr_data(context_, id));
    return {first, first + gguf_get_arr_n(context_, id)};
  }

  // In the file's order.
  std::vector<std::string> tensorNames() const {
    std::vector<std::string> names;
    for (std::int64_t i = 0; i < gguf_get_n_tensors(context_); ++i)
      names.emplace_back(gguf_get_tensor_name(context_, i));
    return names;
  }

  struct Tensor {
    ggml_type type;
    std::vector<std::int64_t> shape;  // innermost first
    std::vector<float> values;        // as llama.cpp reads them
  };
  Tensor tensor(const std::string& name) const {
    const auto* tensor = ggml_get_tensor(data_, name.c_str());
    if (!tensor) throw std::runtime_error("no tensor " + name);
    Tensor result{tensor->type, {}, {}};
    // ggml_n_dims ignores trailing dimensions of 1, so a tensor written as {8, 1} reads back with
    // the shape {8}.
    for (int i = 0; i < ggml_n_dims(tensor); ++i) result.shape.push_back(tensor->ne[i]);
    // Only these four types can be decoded. For any other, at() below throws std::out_of_range.
    static const std::map<ggml_type, GgufTensorType> types{{GGML_TYPE_F32, GgufTensorType::f32},
                                                          {GGML_TYPE_F16, GgufTensorType::f16},
                                                          {GGML_TYPE_Q4_1, GgufTensorType::q4_1},
                                                          {GGML_TYPE_Q8_0, GgufTensorType::q8_0}};
    result.values =
        storedValues(types.at(tensor->type), {static_cast<const std::byte*>(tensor->data), ggml_nbytes(tensor)});
    return result;
  }

 private:
  ggml_context* data_ = nullptr;
  gguf_context* context_ = nullptr;
};

}  // namespace quellmar::platform
