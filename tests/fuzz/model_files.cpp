// A downloaded model folder: config.json and one safetensors file, read as
// the repack reads them and written into a model file. The first two bytes
// (little-endian) are the length of config.json, which follows; the rest is
// the safetensors file. Any content ends in a model file or in an error,
// never in a crash.
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string_view>

#include "platform/llm/ModelRuntimeError.h"
#include "platform/llm/linux/GgufTensors.h"
#include "platform/llm/linux/GgufWriter.h"
#include "platform/llm/linux/MlxCheckpoint.h"
#include "tests/support/TemporaryFolder.h"

using namespace quellmar::platform;

namespace {

void write(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const quellmar::TemporaryFolder folder;
  if (size < 2) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t configLength = std::min<std::size_t>(data[0] | data[1] << 8, size - 2);
  write(folder.path() / "config.json", input.substr(2, configLength));
  write(folder.path() / "model.safetensors", input.substr(2 + configLength));
  try {
    const auto checkpoint = MlxCheckpoint::open(folder.path());
    GgufWriter gguf;
    for (const auto& name : checkpoint->names()) {
      try {
        constexpr std::string_view weight = ".weight";
        if (name.ends_with(weight))
          addWeight(gguf, *checkpoint, std::string_view(name).substr(0, name.size() - weight.size()), "w" + name);
        else
          addValues(gguf, "v" + name, checkpoint->values(name));
      } catch (const ModelRuntimeError&) {
      } catch (const std::invalid_argument&) {
      }
    }
    gguf.write(folder.path() / "model.gguf");
  } catch (const ModelRuntimeError&) {
  }
  return 0;
}
