/*
 * Does the steps loaders share before reading weights: download first, then the tokenizer from the
 * folder that gave.
 */
#include "platform/llm/ModelLoader.h"

#include "platform/concurrency/Cancelled.h"

namespace quellmar::platform {

const std::vector<std::string>& modelFilePatterns() {
  static const std::vector<std::string> patterns{"*.safetensors", "*.json", "*.jinja"};
  return patterns;
}

FetchedModel fetchModel(Downloader& downloader, const TokenizerLoader& tokenizers,
                        const ModelConfiguration& configuration, bool useLatest, const ProgressHandler& progress,
                        std::stop_token stop) {
  auto folder = downloader.download(configuration.repositoryId, std::nullopt, modelFilePatterns(), useLatest,
                                    progress, stop);
  // Catches a stop that came as the download finished, before time goes into the tokenizer.
  if (stop.stop_requested()) throw Cancelled();
  auto tokenizer = tokenizers.load(folder);
  return {std::move(folder), std::move(tokenizer)};
}

// The default suits loaders that write no files of their own; others override it.
std::vector<std::filesystem::path> ModelLoader::derivedFiles(const std::filesystem::path&) const { return {}; }

}  // namespace quellmar::platform
