#pragma once

#include "platform/llm/ModelLoader.h"

namespace quellmar::platform {

// The runtime's model loader on llama.cpp: the downloaded folder's model
// file (findModelFile) is loaded on the CPU, and its containers generate
// with llama.cpp.
class LlamaModelLoader : public ModelLoader {
 public:
  // `threads` evaluate each generation; by default one per hardware thread.
  explicit LlamaModelLoader(int threads = defaultThreadCount());

  static int defaultThreadCount();

  std::shared_ptr<const ModelContainer> load(Downloader& downloader, const TokenizerLoader& tokenizers,
                                             const ModelConfiguration& configuration, bool useLatest,
                                             const ProgressHandler& progress, std::stop_token stop) override;
  // The repacked model files of the model in `modelFolder`.
  std::vector<std::filesystem::path> derivedFiles(const std::filesystem::path& modelFolder) const override;

 private:
  int threads_;
};

}  // namespace quellmar::platform
