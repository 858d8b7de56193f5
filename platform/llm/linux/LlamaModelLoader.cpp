/*
 * Turns a model configuration into a container that can generate. Loading fetches the folder and
 * its tokenizer, finds or repacks the model file, loads the weights and hands model and tokenizer
 * to the container. The stop token goes through each of these steps, and an exception from one of
 * them ends the load without a container.
 */
#include "platform/llm/linux/LlamaModelLoader.h"

#include <algorithm>
#include <thread>

#include "platform/llm/linux/LlamaModelContainer.h"
#include "platform/llm/linux/LlamaModelFile.h"
#include "platform/llm/linux/MlxRepack.h"

namespace quellmar::platform {

// Zero or a negative count becomes one thread.
LlamaModelLoader::LlamaModelLoader(int threads) : threads_(std::max(threads, 1)) {}

// hardware_concurrency may return 0 when the count is unknown, hence the lower bound of 1.
int LlamaModelLoader::defaultThreadCount() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

std::shared_ptr<const ModelContainer> LlamaModelLoader::load(Downloader& downloader, const TokenizerLoader& tokenizers,
                                                             const ModelConfiguration& configuration, bool useLatest,
                                                             const ProgressHandler& progress, std::stop_token stop) {
  auto [folder, tokenizer] = fetchModel(downloader, tokenizers, configuration, useLatest, progress, stop);
  auto model = loadLlamaModel(findModelFile(folder, stop), LlamaWeights::load, stop);
  return std::make_shared<LlamaModelContainer>(configuration, std::move(model), std::move(tokenizer), threads_);
}

std::vector<std::filesystem::path> LlamaModelLoader::derivedFiles(const std::filesystem::path& modelFolder) const {
  return repacksOf(modelFolder);
}

}  // namespace quellmar::platform
