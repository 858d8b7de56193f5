/*
 * Opens a tensor file by mapping it read-only and checking its header before handing anything out.
 * open reads the header length, parses the JSON, tests each entry against the size of the data
 * area, and last compares the byte ranges with one another. The tensors are spans into the
 * mapping, so they must not be used after the SafetensorsFile is destroyed. A fault at any step
 * throws, and the caller gets no partly read file.
 */
#include "platform/llm/SafetensorsFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/llm/ModelRuntimeError.h"

namespace quellmar::platform {

namespace {

// Far above any real header; a larger length is a broken or hostile file.
constexpr std::uint64_t maximumHeaderBytes = 100 * 1024 * 1024;

// Closes the descriptor on every way out of open, throws included; the mapping stays valid without
// it.
struct FileDescriptor {
  int fd;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::size_t safetensorsElementSize(std::string_view dtype) {
  static const std::map<std::string_view, std::size_t> sizes{
      {"BOOL", 1}, {"U8", 1},  {"I8", 1},  {"F8_E4M3", 1}, {"F8_E5M2", 1}, {"U16", 2}, {"I16", 2},
      {"F16", 2},  {"BF16", 2}, {"U32", 4}, {"I32", 4},     {"F32", 4},     {"U64", 8}, {"I64", 8},
      {"F64", 8}};
  auto found = sizes.find(dtype);
  return found == sizes.end() ? 0 : found->second;
}

std::unique_ptr<SafetensorsFile> SafetensorsFile::open(const std::filesystem::path& path) {
  auto fault = [&](const std::string& what) {
    return ModelRuntimeError(ModelRuntimeErrorKind::invalidModel, path.string() + ": " + what);
  };
  FileDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  struct stat status {};
  if (file.fd < 0 || ::fstat(file.fd, &status) != 0) throw fault("cannot be read");
  const auto size = static_cast<std::uint64_t>(status.st_size);
  if (size < 8) throw fault("too short");

  // Made before the mapping, so that a throw from any later check unmaps the file through the
  // destructor.
  std::unique_ptr<SafetensorsFile> result(new SafetensorsFile());
  result->mapping_ = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.fd, 0);
  if (result->mapping_ == MAP_FAILED) {
    // MAP_FAILED is not null, so left in place it would reach munmap in the destructor.
    result->mapping_ = nullptr;
    throw fault("cannot be mapped");
  }
  result->size_ = size;
  const auto* bytes = static_cast<const std::byte*>(result->mapping_);

  std::uint64_t headerBytes = 0;
  // The length is little-endian and is built from the highest byte down, whatever the host's
  // order: 0x40, 0x01 and six zero bytes give 0x140, or 320.
  for (int i = 7; i >= 0; --i) headerBytes = headerBytes << 8 | std::to_integer<std::uint64_t>(bytes[i]);
  // size is at least 8 here, so size - 8 cannot wrap.
  if (headerBytes > maximumHeaderBytes || headerBytes > size - 8) throw fault("header length out of range");
  // With exceptions off, broken JSON gives a discarded value, which the object test below refuses.
  auto header = nlohmann::json::parse(reinterpret_cast<const char*>(bytes + 8),
                                      reinterpret_cast<const char*>(bytes + 8 + headerBytes), nullptr, false);
  if (!header.is_object()) throw fault("header is not a JSON object");

  const auto dataStart = 8 + headerBytes;
  const auto dataBytes = size - dataStart;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
  for (const auto& [name, entry] : header.items()) {
    if (name == "__metadata__") {
      if (!entry.is_object()) throw fault("metadata is not an object");
      for (const auto& [key, value] : entry.items()) {
        if (!value.is_string()) throw fault("metadata value " + key + " is not text");
        result->metadata_[key] = value.get<std::string>();
      }
      continue;
    }
    // The contains tests must come first, since operator[] on a const object needs the key to
    // exist.
    if (!entry.is_object() || !entry.contains("dtype") || !entry.contains("shape") ||
        !entry.contains("data_offsets") || !entry["dtype"].is_string() || !entry["shape"].is_array() ||
        !entry["data_offsets"].is_array() || entry["data_offsets"].size() != 2)
      throw fault("tensor " + name + " is not described as expected");
    SafetensorsTensor tensor;
    tensor.dtype = entry["dtype"].get<std::string>();
    const auto elementSize = safetensorsElementSize(tensor.dtype);
    if (elementSize == 0) throw fault("tensor " + name + " has the unknown type " + tensor.dtype);
    // Every dimension at least 1 and the bytes of all of them within the
    // file: no size read from here can overflow later.
    std::vector<std::uint64_t> shape;
    for (const auto& dimension : entry["shape"]) {
      if (!dimension.is_number_unsigned()) throw fault("tensor " + name + " has a bad shape");
      shape.push_back(dimension.get<std::uint64_t>());
      if (shape.back() == 0) throw fault("tensor " + name + " has no elements");
    }
    std::uint64_t elements = 1;
    for (const auto dimension : shape) {
      // Dividing instead of multiplying avoids overflow. With 100 data bytes of F32 and the shape
      // 5 by 5, 100 / 4 / 5 is 5 and both steps pass; with 5 by 6 the second step compares 5 with
      // 25 / 6 = 4 and throws.
      if (elements > dataBytes / elementSize / dimension) throw fault("tensor " + name + " is larger than the file");
      elements *= dimension;
      tensor.shape.push_back(static_cast<std::int64_t>(dimension));
    }
    const auto& offsets = entry["data_offsets"];
    if (!offsets[0].is_number_unsigned() || !offsets[1].is_number_unsigned())
      throw fault("tensor " + name + " has bad offsets");
    const auto begin = offsets[0].get<std::uint64_t>();
    const auto end = offsets[1].get<std::uint64_t>();
    if (begin > end || end > dataBytes) throw fault("tensor " + name + " lies outside the file");
    if (end - begin != elements * elementSize) throw fault("tensor " + name + " does not match its shape");
    tensor.data = {bytes + dataStart + begin, static_cast<std::size_t>(end - begin)};
    ranges.emplace_back(begin, end);
    result->tensors_.emplace(name, std::move(tensor));
  }
  // Once sorted by start, only neighbours need comparing; 0 to 16 followed by 16 to 32 merely
  // touch and pass.
  std::sort(ranges.begin(), ranges.end());
  for (std::size_t i = 1; i < ranges.size(); ++i)
    if (ranges[i].first < ranges[i - 1].second) throw fault("tensors overlap");
  return result;
}

SafetensorsFile::~SafetensorsFile() {
  if (mapping_) ::munmap(mapping_, size_);
}

}  // namespace quellmar::platform
