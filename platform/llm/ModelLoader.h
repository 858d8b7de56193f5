#pragma once

#include <filesystem>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/llm/Downloader.h"
#include "platform/llm/ModelConfiguration.h"
#include "platform/llm/ModelContainer.h"
#include "platform/llm/ProgressReport.h"
#include "platform/llm/Tokenizer.h"

namespace quellmar::platform {

// The repository files a load fetches: weights, configuration, tokenizer
// and chat template.
const std::vector<std::string>& modelFilePatterns();

// A preset's files on disk and the tokenizer made from them.
struct FetchedModel {
  std::filesystem::path folder;
  std::unique_ptr<Tokenizer> tokenizer;
};

// The first half of every load: downloads the preset's files as
// ModelLoader::load describes, then makes the tokenizer. Throws Cancelled
// once `stop` is requested.
FetchedModel fetchModel(Downloader& downloader, const TokenizerLoader& tokenizers,
                        const ModelConfiguration& configuration, bool useLatest, const ProgressHandler& progress,
                        std::stop_token stop);

// Loads a preset's model: downloads its files (or finds them on disk),
// makes its tokenizer and loads its weights.
class ModelLoader {
 public:
  virtual ~ModelLoader() = default;

  // Blocks until the model is loaded. Calls `downloader` with the preset's
  // repository, no revision, modelFilePatterns(), `useLatest` and
  // `progress`; then `tokenizers` with the folder it gave. Throws what
  // they throw, ModelRuntimeError when the model cannot be loaded, and
  // Cancelled once `stop` is requested.
  virtual std::shared_ptr<const ModelContainer> load(Downloader& downloader, const TokenizerLoader& tokenizers,
                                                     const ModelConfiguration& configuration, bool useLatest,
                                                     const ProgressHandler& progress, std::stop_token stop) = 0;

  // The files of its own that the loader made from a model's files (a
  // repacked model file, say), for a removal of `modelFolder` to take along.
  virtual std::vector<std::filesystem::path> derivedFiles(const std::filesystem::path& modelFolder) const;
};

}  // namespace quellmar::platform
