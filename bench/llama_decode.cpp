// Decode speed of our chat session on a generated model of about 100 M
// parameters, next to llama.cpp's own llama-bench on the same file with the
// same thread count, in the same run.
#include <benchmark/benchmark.h>
#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "platform/llm/fake/FolderDownloader.h"
#include "platform/llm/fake/RandomLlamaModel.h"
#include "platform/llm/linux/LlamaModelLoader.h"
#include "pipeline/TransformersLoader.h"

namespace {

namespace fs = std::filesystem;
using namespace quellmar::platform;
using quellmar::TransformersLoader;

constexpr int decodedTokens = 128;

class GeneratedModel {
 public:
  GeneratedModel() : folder_(fs::temp_directory_path() / fmt::format("quellmar-bench-llama-{}", ::getpid())) {
    fs::create_directories(folder_);
    writeRandomLlamaModel(file(), {.embedding = 768,
                                   .layers = 12,
                                   .feedForward = 3072,
                                   .heads = 12,
                                   .kvHeads = 12,
                                   .contextTokens = 2048,
                                   .storedAs = GgufTensorType::f16});
  }
  ~GeneratedModel() { fs::remove_all(folder_); }
  fs::path file() const { return folder_ / "model.gguf"; }
  const fs::path& folder() const { return folder_; }

 private:
  fs::path folder_;
};

// Tokens per second of one llama-bench generation test.
double llamaBenchTokensPerSecond(const fs::path& model, int threads) {
  const auto command = fmt::format("'{}' -m '{}' -p 0 -n {} -t {} -r 1 -o json 2>/dev/null", QUELLMAR_LLAMA_BENCH,
                                   model.string(), decodedTokens, threads);
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return 0;
  std::string output;
  char buffer[4096];
  while (auto read = std::fread(buffer, 1, sizeof buffer, pipe.get())) output.append(buffer, read);
  auto results = nlohmann::json::parse(output, nullptr, false);
  if (!results.is_array() || results.empty()) return 0;
  return results.back().value("avg_ts", 0.0);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Rounds alternate between our session and llama-bench, so that a change
// of the machine's load falls on both alike; each counter is the median of
// its rounds.
void BM_SessionDecodeAgainstLlamaBench(benchmark::State& state) {
  static const GeneratedModel model;
  const auto threads = static_cast<int>(state.range(0));
  FolderDownloader downloader(model.folder());
  auto container =
      LlamaModelLoader(threads).load(downloader, TransformersLoader(), {"bench/random", ""}, false, {}, {});
  const std::vector<ChatMessage> conversation{{"system", "Fix the text."}, {"user", "the theme of the day"}};
  auto timedReply = [&](int tokens) {
    GenerateParameters parameters;
    parameters.maxTokens = tokens;
    const auto start = std::chrono::steady_clock::now();
    container->generate(conversation, parameters, {});
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };

  std::vector<double> ours, theirs, ratios;
  for (auto _ : state) {
    // The difference between a long and a one-token reply is pure decoding.
    const auto decodeSeconds = timedReply(decodedTokens + 1) - timedReply(1);
    state.SetIterationTime(decodeSeconds);
    ours.push_back(decodedTokens / decodeSeconds);
    theirs.push_back(llamaBenchTokensPerSecond(model.file(), threads));
    ratios.push_back(theirs.back() > 0 ? ours.back() / theirs.back() : 0);
  }
  state.counters["session_tok_per_s"] = median(ours);
  state.counters["llama_bench_tok_per_s"] = median(theirs);
  state.counters["ratio"] = median(ratios);
}
BENCHMARK(BM_SessionDecodeAgainstLlamaBench)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

}  // namespace
