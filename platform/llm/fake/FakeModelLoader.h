#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/llm/ModelLoader.h"

namespace quellmar::platform {

// A model loader for tests: it really calls the downloader and the
// tokenizer loader, and its containers answer with a scripted responder.
class FakeModelLoader : public ModelLoader {
 public:
  // Gives the reply to a conversation, or throws to fail the call.
  using Responder =
      std::function<std::string(const std::vector<ChatMessage>& conversation, const GenerateParameters& parameters)>;

  struct LoadRequest {
    ModelConfiguration configuration;
    bool useLatest = false;
    std::filesystem::path folder;
  };

  explicit FakeModelLoader(Responder responder);

  std::shared_ptr<const ModelContainer> load(Downloader& downloader, const TokenizerLoader& tokenizers,
                                             const ModelConfiguration& configuration, bool useLatest,
                                             const ProgressHandler& progress, std::stop_token stop) override;

  // The loads that completed, in order.
  std::vector<LoadRequest> loads() const;

 private:
  Responder responder_;
  mutable std::mutex mutex_;
  std::vector<LoadRequest> loads_;
};

}  // namespace quellmar::platform
