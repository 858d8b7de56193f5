#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include "pipeline/CorrectionLanguage.h"
#include "pipeline/CorrectionOutcome.h"
#include "pipeline/Corrector.h"
#include "pipeline/HubBridge.h"
#include "pipeline/TransformersLoader.h"
#include "pipeline/LanguageDetector.h"
#include "pipeline/LanguageSettings.h"
#include "pipeline/LocalModel.h"
#include "pipeline/ModelLoadFailure.h"
#include "pipeline/TextEdit.h"
#include "platform/concurrency/BlockingPool.h"
#include "platform/concurrency/Clock.h"
#include "platform/concurrency/SerialExecutor.h"
#include "platform/concurrency/Task.h"
#include "platform/hub/HubClient.h"
#include "platform/llm/ModelContainer.h"
#include "platform/llm/ModelLoader.h"
#include "platform/llm/ProgressReport.h"
#include "platform/llm/Tokenizer.h"

namespace quellmar {

// Corrects text with a model that runs on this machine, downloading it from
// the model hub first when it is not on disk. Each model is loaded once and
// kept; everyone who asks for a model while it loads waits for that load.
// Its state lives on its own serial executor; every operation hops there.
class LocalModelCorrector final : public Corrector, public std::enable_shared_from_this<LocalModelCorrector> {
 public:
  using HubBridge = quellmar::HubBridge;
  using TransformersLoader = quellmar::TransformersLoader;
  using Container = std::shared_ptr<const platform::ModelContainer>;
  // A model's download progress, a fraction from 0 to 1; none once its load
  // has ended. Called from any thread.
  using ProgressCallback = std::function<void(LocalModel, std::optional<double>)>;

  // What the corrector runs on. Everything referred to outlives the
  // corrector and every load it started.
  struct Runtime {
    asio::any_io_executor executor;  // its serial executor, its loads and pollers
    platform::Clock& clock;
    platform::BlockingPool& blocking;  // loads and model calls block
    platform::ModelLoader& loader;
    const platform::TokenizerLoader& tokenizers;
    // The model hub's client for one load's downloads.
    std::function<std::unique_ptr<platform::HubClient>()> hubClient;
  };

  // The latest progress report of one load's download, shared by the load
  // that writes it and the poller that reads it.
  struct ProgressTracker {
    std::mutex lock;
    std::shared_ptr<const platform::ProgressReport> progress;
  };

  // `model` corrects every language whose settings name no local model.
  static std::shared_ptr<LocalModelCorrector> create(Runtime runtime, LocalModel model, LanguageDetector detector,
                                                     ProgressCallback onProgress, bool appliesGuardrail);

  // Throws the error of a load that fails, which ends the run.
  asio::awaitable<std::vector<TextEdit>> correct(std::u16string text, LanguageSettingsMap languages) override;
  asio::awaitable<CorrectionOutcome> outcome() override;

  // `model`'s correction of one chunk, or none when it gives nothing usable
  // or its load was given up. Throws LocalModelUnavailable when the model
  // cannot be downloaded or loaded.
  asio::awaitable<std::optional<std::u16string>> correctChunk(std::u16string chunk, CorrectionLanguage language,
                                                              bool startsText, LocalModel model);

  // How a preload ended; a failed download whose cause a person can mend
  // says which it was.
  enum class LoadOutcome { loaded, cancelled, failed, hubUnreachable, noSpace };
  static bool isFailure(LoadOutcome outcome) { return outcome >= LoadOutcome::failed; }
  // What a load of `model` that ended `outcome` came to, told by what is on
  // disk now; none for a load that did not fail.
  static std::optional<ModelLoadFailure> failureOf(LocalModel model, LoadOutcome outcome);

  // Loads the model (downloading it when needed) and keeps it. Never throws:
  // a cancelled load is dropped silently, a failed one is logged; either
  // way the outcome says so.
  asio::awaitable<LoadOutcome> preload(LocalModel model);

  // The model's loaded container, loading it first unless a load of it is
  // under way, which is then awaited. Throws the load's error, or Cancelled
  // when the load finished after it was no longer wanted. Cancelling a
  // caller cancels the load for every caller that waits on it.
  asio::awaitable<Container> container(LocalModel model);

  // Stops every load under way; what is loaded stays.
  asio::awaitable<void> cancelLoading();
  // Stops every load under way as cancelLoading does, without its log
  // line, and returns once each has ended: nothing it downloads is written
  // any more.
  asio::awaitable<void> stopLoading();
  // Stops every load under way and drops everything loaded.
  asio::awaitable<void> unloadAll();

 private:
  LocalModelCorrector(Runtime runtime, LocalModel model, LanguageDetector detector, ProgressCallback onProgress,
                      bool appliesGuardrail);

  asio::awaitable<std::vector<TextEdit>> correctHere(std::u16string text, LanguageSettingsMap languages);
  asio::awaitable<CorrectionOutcome> outcomeHere();
  asio::awaitable<std::optional<std::u16string>> correctChunkHere(std::u16string chunk, CorrectionLanguage language,
                                                                  bool startsText, LocalModel model);
  // The chunk call of `correct`: a load that fails ends the run.
  asio::awaitable<std::optional<std::u16string>> askModel(std::u16string chunk, CorrectionLanguage language,
                                                          bool startsText, LocalModel model);
  // One answer of the model in a fresh chat session; none when the call
  // fails or the reply holds no letter.
  asio::awaitable<std::optional<std::u16string>> generate(std::u16string chunk, CorrectionLanguage language,
                                                          bool startsText, LocalModel model, Container container);
  asio::awaitable<LoadOutcome> preloadHere(LocalModel model);
  asio::awaitable<Container> containerHere(LocalModel model);
  asio::awaitable<void> cancelLoadingHere();
  asio::awaitable<void> stopLoadingHere();
  asio::awaitable<void> unloadAllHere();
  // Stops the loads under way and marks every load started so far unwanted.
  void abandonLoads();

  static asio::awaitable<Container> loadContainer(Runtime runtime, LocalModel model,
                                                  std::shared_ptr<ProgressTracker> tracker);
  static asio::awaitable<void> pollProgress(platform::Clock& clock, bool needsDownload, ProgressCallback onProgress,
                                            LocalModel model, std::shared_ptr<ProgressTracker> tracker);

  Runtime runtime_;
  platform::SerialExecutor executor_;

  LocalModel model_;
  LanguageDetector detector_;
  std::map<LocalModel, Container> containers_;
  std::map<LocalModel, platform::Task<Container>> loading_;
  ProgressCallback onProgress_;
  bool appliesGuardrail_;
  CorrectionOutcome lastOutcome_;
  // Raised by cancelLoading and unloadAll: a load started under an older
  // value is no longer wanted.
  std::int64_t generation_ = 0;
};

}  // namespace quellmar
