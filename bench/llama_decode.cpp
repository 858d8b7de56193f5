// Speed of our chat session next to llama.cpp's own llama-bench on the same
// file with the same thread count, in alternating rounds of one run:
// decoding (generation) and prompt processing, on two generated models: a
// dense one of about 100 M parameters with a tiny vocabulary, and a small
// one with a vocabulary as large as the real presets' (262,144 tokens),
// where the work per token outside the model weighs most.
//
// The program is linked with --wrap=llama_decode, so the session's every
// evaluation passes through the timer below: "outside_decode_us" is the
// session's time per generated token spent outside llama_decode (picking
// the token, turning it into text, the stop checks, the loop), and
// "outside_decode_ms" that of a whole reply to a long prompt (rendering and
// tokenising the conversation, handing it to the evaluation thread).
#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#include <benchmark/benchmark.h>
#include <fmt/core.h>
#include <llama.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <unistd.h>

#include "platform/llm/fake/FolderDownloader.h"
#include "platform/llm/linux/fake/RandomLlamaModel.h"
#include "platform/llm/linux/LlamaModelLoader.h"
#include "pipeline/TransformersLoader.h"
#include "platform/tokenizers/linux/TokenizerLibrary.h"

namespace {

using Clock = std::chrono::steady_clock;
std::atomic<std::int64_t> decodeNanoseconds{0};

}  // namespace

extern "C" int __real_llama_decode(llama_context* context, llama_batch batch);
extern "C" int __wrap_llama_decode(llama_context* context, llama_batch batch) {
  const auto start = Clock::now();
  const int result = __real_llama_decode(context, batch);
  decodeNanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
  return result;
}

namespace {

namespace fs = std::filesystem;
using namespace quellmar::platform;
using quellmar::TransformersLoader;

constexpr int decodedTokens = 128;
constexpr int promptTokens = 512;

enum class ModelKind { dense100M, largeVocabulary };

RandomModelShape shapeOf(ModelKind kind) {
  switch (kind) {
    case ModelKind::largeVocabulary:
      return {.embedding = 512,
              .layers = 6,
              .feedForward = 1536,
              .heads = 8,
              .kvHeads = 8,
              .contextTokens = 2048,
              .storedAs = GgufTensorType::q8_0,
              .vocabularyTokens = 262144,
              .tiedEmbeddings = true};
    case ModelKind::dense100M:
      break;
  }
  return {.embedding = 768,
          .layers = 12,
          .feedForward = 3072,
          .heads = 12,
          .kvHeads = 12,
          .contextTokens = 2048,
          .storedAs = GgufTensorType::f16};
}

// Each model is written once, on first use, and removed at exit.
class GeneratedModels {
 public:
  GeneratedModels() : root_(fs::temp_directory_path() / fmt::format("quellmar-bench-llama-{}", ::getpid())) {}
  ~GeneratedModels() { fs::remove_all(root_); }

  fs::path folder(ModelKind kind) {
    const auto folder = root_ / std::to_string(static_cast<int>(kind));
    if (!written_[kind]) {
      fs::create_directories(folder);
      writeRandomLlamaModel(folder / "model.gguf", shapeOf(kind));
      written_[kind] = true;
    }
    return folder;
  }

 private:
  fs::path root_;
  std::map<ModelKind, bool> written_;
};

GeneratedModels& models() {
  static GeneratedModels models;
  return models;
}

enum class LlamaBenchTest { generation, promptProcessing };

// Tokens per second of one llama-bench test.
double llamaBenchTokensPerSecond(const fs::path& model, int threads, LlamaBenchTest test) {
  const bool generation = test == LlamaBenchTest::generation;
  const auto command =
      fmt::format("'{}' -m '{}' -p {} -n {} -t {} -r 1 -o json 2>/dev/null", QUELLMAR_LLAMA_BENCH, model.string(),
                  generation ? 0 : promptTokens, generation ? decodedTokens : 0, threads);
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

double loadAverage() {
  double load[1] = {0};
  return getloadavg(load, 1) == 1 ? load[0] : -1;
}

struct Reply {
  double seconds = 0;
  double decodeSeconds = 0;  // of it, inside llama_decode
};

class Session {
 public:
  Session(ModelKind kind, int threads) : folder_(models().folder(kind)) {
    FolderDownloader downloader(folder_);
    container_ = LlamaModelLoader(threads).load(downloader, TransformersLoader(loadTokenizer), {"bench/random", ""}, false, {}, {});
  }

  fs::path modelFile() const { return folder_ / "model.gguf"; }

  // A reply whose time is not counted: llama-bench, too, runs its test
  // once before it times it, after the round of the other side.
  void warmUp() const { reply(1, wordsForPrompt(promptTokens)); }

  // How many extra words make the conversation `tokens` tokens long.
  int wordsForPrompt(int tokens) const {
    const auto shortest = container_->tokenizer().applyChatTemplate(conversation(0), std::nullopt, std::nullopt);
    return tokens - static_cast<int>(shortest.size());
  }

  // One reply of at most `tokens` tokens to conversation(extraWords).
  Reply reply(int tokens, int extraWords = 0) const {
    GenerateParameters parameters;
    parameters.maxTokens = tokens;
    const auto decodedBefore = decodeNanoseconds.load();
    const auto start = Clock::now();
    std::packaged_task<std::string()> ask(
        [&] { return container_->generate(conversation(extraWords), parameters, {}); });
    auto answer = ask.get_future();
    asio::post(callers_, std::move(ask));
    answer.get();
    return {std::chrono::duration<double>(Clock::now() - start).count(),
            static_cast<double>(decodeNanoseconds.load() - decodedBefore) * 1e-9};
  }

 private:
  // A short sentence and `extraWords` words " the" (one token each).
  static std::vector<ChatMessage> conversation(int extraWords) {
    std::string text = "the theme of the day";
    for (int word = 0; word < extraWords; ++word) text += " the";
    return {{"system", "Fix the text."}, {"user", text}};
  }

  fs::path folder_;
  std::shared_ptr<const ModelContainer> container_;
  // Replies are asked for from any thread of a pool, as the local corrector
  // asks from its blocking pool.
  mutable asio::thread_pool callers_{2};
};

void reportMedians(benchmark::State& state, const std::vector<double>& ours, const std::vector<double>& theirs) {
  std::vector<double> ratios;
  for (std::size_t round = 0; round < ours.size(); ++round)
    ratios.push_back(theirs[round] > 0 ? ours[round] / theirs[round] : 0);
  state.counters["session_tok_per_s"] = median(ours);
  state.counters["llama_bench_tok_per_s"] = median(theirs);
  state.counters["ratio"] = median(ratios);
  state.counters["load"] = loadAverage();
}

// The difference between a long and a one-token reply is pure decoding.
void BM_Generation(benchmark::State& state, ModelKind kind) {
  const auto threads = static_cast<int>(state.range(0));
  const Session session(kind, threads);
  std::vector<double> ours, theirs, outside;
  for (auto _ : state) {
    session.warmUp();
    const auto longReply = session.reply(decodedTokens + 1);
    const auto shortReply = session.reply(1);
    const auto seconds = longReply.seconds - shortReply.seconds;
    const auto decodeSeconds = longReply.decodeSeconds - shortReply.decodeSeconds;
    state.SetIterationTime(seconds);
    ours.push_back(decodedTokens / seconds);
    outside.push_back((seconds - decodeSeconds) / decodedTokens * 1e6);
    theirs.push_back(llamaBenchTokensPerSecond(session.modelFile(), threads, LlamaBenchTest::generation));
  }
  reportMedians(state, ours, theirs);
  state.counters["outside_decode_us"] = median(outside);
}

// A one-token reply to a prompt of llama-bench's length: one evaluation of
// the whole prompt, as llama-bench times it (its one token is not
// evaluated). Timed whole, with the session's work around the evaluation.
// A difference of two prompts would not do: the longer one's last step
// attends to the tokens before it, which llama-bench's never does.
void BM_PromptProcessing(benchmark::State& state, ModelKind kind) {
  const auto threads = static_cast<int>(state.range(0));
  const Session session(kind, threads);
  const int words = session.wordsForPrompt(promptTokens);
  std::vector<double> ours, theirs, outside;
  for (auto _ : state) {
    session.warmUp();
    const auto reply = session.reply(1, words);
    state.SetIterationTime(reply.seconds);
    ours.push_back(promptTokens / reply.seconds);
    outside.push_back((reply.seconds - reply.decodeSeconds) * 1e3);
    theirs.push_back(llamaBenchTokensPerSecond(session.modelFile(), threads, LlamaBenchTest::promptProcessing));
  }
  reportMedians(state, ours, theirs);
  state.counters["outside_decode_ms"] = median(outside);
}

void threadCounts(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgName("threads")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
  for (int threads : {1, 2, 4, 8}) benchmark->Arg(threads);
}

BENCHMARK_CAPTURE(BM_Generation, dense_100M, ModelKind::dense100M)->Apply(threadCounts);
BENCHMARK_CAPTURE(BM_Generation, vocabulary_262k, ModelKind::largeVocabulary)->Apply(threadCounts);
BENCHMARK_CAPTURE(BM_PromptProcessing, dense_100M, ModelKind::dense100M)->Apply(threadCounts);
BENCHMARK_CAPTURE(BM_PromptProcessing, vocabulary_262k, ModelKind::largeVocabulary)->Apply(threadCounts);

}  // namespace
