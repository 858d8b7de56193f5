/*
 * Loads a model without running one: load gets the folder and tokenizer from fetchModel, notes the
 * request and returns a container that passes each conversation to the scripted responder. The
 * container owns its tokenizer and a copy of the responder, so it can outlive the loader. The
 * mutex guards only the list of loads.
 */
#include "platform/llm/fake/FakeModelLoader.h"

#include "platform/concurrency/Cancelled.h"

namespace quellmar::platform {

namespace {

class FakeModelContainer : public ModelContainer {
 public:
  FakeModelContainer(ModelConfiguration configuration, std::unique_ptr<Tokenizer> tokenizer,
                     FakeModelLoader::Responder responder)
      : configuration_(std::move(configuration)), tokenizer_(std::move(tokenizer)), responder_(std::move(responder)) {}

  const ModelConfiguration& configuration() const override { return configuration_; }
  const Tokenizer& tokenizer() const override { return *tokenizer_; }

  std::string generate(const std::vector<ChatMessage>& conversation, const GenerateParameters& parameters,
                       std::stop_token stop) const override {
    // The stop request is looked at only here; a responder that has begun is not interrupted by
    // it.
    if (stop.stop_requested()) throw Cancelled();
    return responder_(conversation, parameters);
  }

 private:
  ModelConfiguration configuration_;
  std::unique_ptr<Tokenizer> tokenizer_;
  FakeModelLoader::Responder responder_;
};

}  // namespace

FakeModelLoader::FakeModelLoader(Responder responder) : responder_(std::move(responder)) {}

std::shared_ptr<const ModelContainer> FakeModelLoader::load(Downloader& downloader, const TokenizerLoader& tokenizers,
                                                            const ModelConfiguration& configuration, bool useLatest,
                                                            const ProgressHandler& progress, std::stop_token stop) {
  // A throw here leaves loads_ unchanged, so only finished fetches are listed.
  auto [folder, tokenizer] = fetchModel(downloader, tokenizers, configuration, useLatest, progress, stop);
  {
    std::lock_guard lock(mutex_);
    loads_.push_back({configuration, useLatest, folder});
  }
  return std::make_shared<FakeModelContainer>(configuration, std::move(tokenizer), responder_);
}

std::vector<FakeModelLoader::LoadRequest> FakeModelLoader::loads() const {
  // The copy is made under the lock, so a load on another thread cannot change the list midway.
  std::lock_guard lock(mutex_);
  return loads_;
}

}  // namespace quellmar::platform
