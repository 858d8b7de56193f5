// Runs a fuzz target once on each file of the folders it is given, as
// libFuzzer's -runs=0 does, in builds without libFuzzer: a seed corpus that
// finds a fault again aborts the program. Files go in name order, each
// named before it runs.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  std::vector<std::filesystem::path> inputs;
  for (int folder = 1; folder < argc; ++folder)
    for (const auto& entry : std::filesystem::directory_iterator(argv[folder]))
      if (entry.is_regular_file()) inputs.push_back(entry.path());
  std::ranges::sort(inputs);
  if (inputs.empty()) {
    std::fprintf(stderr, "No inputs to run\n");
    return 1;
  }
  for (const auto& input : inputs) {
    std::printf("%s\n", input.c_str());
    std::fflush(stdout);
    std::ifstream file(input, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  }
  std::printf("Ran %zu inputs\n", inputs.size());
  return 0;
}
