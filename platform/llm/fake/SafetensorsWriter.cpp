/*
 * Collects named tensors as raw bytes and writes them behind a JSON header. addF32 and addBF16
 * turn floats into bytes and pass them to add, which keeps the order of the calls. write assigns
 * offsets in that order and then writes the data in it, so both loops must walk tensors_ alike.
 */
#include "platform/llm/fake/SafetensorsWriter.h"

#include <bit>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace quellmar::platform {

namespace {

std::uint16_t bf16Bits(float value) {
  // The sum carries into the upper half above a tie, or on a tie when that half is odd: 0x3F808000
  // gives 0x3F80, and 0x3F818000 gives 0x3F82.
  const auto bits = std::bit_cast<std::uint32_t>(value);
  // Round to nearest, ties to even.
  return static_cast<std::uint16_t>((bits + 0x7FFF + ((bits >> 16) & 1)) >> 16);
}

}  // namespace

float roundedToBF16(float value) { return std::bit_cast<float>(static_cast<std::uint32_t>(bf16Bits(value)) << 16); }

void SafetensorsWriter::add(std::string name, std::string dtype, std::vector<std::int64_t> shape,
                            std::vector<std::byte> data) {
  // The length of data must match dtype and shape, or SafetensorsFile::open refuses the file.
  tensors_.push_back({std::move(name), std::move(dtype), std::move(shape), std::move(data)});
}

void SafetensorsWriter::addF32(std::string name, std::vector<std::int64_t> shape, std::span<const float> values) {
  std::vector<std::byte> data(values.size_bytes());
  std::memcpy(data.data(), values.data(), data.size());
  add(std::move(name), "F32", std::move(shape), std::move(data));
}

void SafetensorsWriter::addBF16(std::string name, std::vector<std::int64_t> shape, std::span<const float> values) {
  std::vector<std::byte> data(values.size() * 2);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto bits = bf16Bits(values[i]);
    std::memcpy(data.data() + 2 * i, &bits, 2);
  }
  add(std::move(name), "BF16", std::move(shape), std::move(data));
}

void SafetensorsWriter::write(const std::filesystem::path& path) const {
  nlohmann::json header = nlohmann::json::object();
  header["__metadata__"] = {{"format", "mlx"}};
  std::size_t offset = 0;
  for (const auto& tensor : tensors_) {
    header[tensor.name] = {{"dtype", tensor.dtype},
                           {"shape", tensor.shape},
                           {"data_offsets", {offset, offset + tensor.data.size()}}};
    offset += tensor.data.size();
  }
  auto text = header.dump();
  // JSON allows trailing spaces: a text of 61 bytes gets 3, so the data starts at a multiple of 8.
  // The length written must count them.
  text.append((8 - text.size() % 8) % 8, ' ');
  const std::uint64_t length = text.size();

  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(&length), sizeof length);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  for (const auto& tensor : tensors_)
    out.write(reinterpret_cast<const char*>(tensor.data.data()), static_cast<std::streamsize>(tensor.data.size()));
  // Flushing brings out errors of buffered writes; a file that did not open fails here too.
  if (!out.flush()) throw std::runtime_error("could not write " + path.string());
}

}  // namespace quellmar::platform
