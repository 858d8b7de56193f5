#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include "pipeline/CorrectionDeadline.h"
#include "pipeline/CorrectionLanguage.h"
#include "pipeline/CorrectionOutcome.h"
#include "pipeline/Corrector.h"
#include "pipeline/FoundationModelsCorrector.h"
#include "pipeline/LanguageDetector.h"
#include "pipeline/LanguageSettings.h"
#include "pipeline/LocalModelCorrector.h"
#include "pipeline/ModelChoice.h"
#include "pipeline/TextEdit.h"
#include "platform/concurrency/Clock.h"
#include "platform/concurrency/SerialExecutor.h"
#include "platform/concurrency/WorkPool.h"

namespace quellmar {

// The installed back end: one run of the chunk loop over the whole text,
// each chunk sent by its language to the on-device model or to a local
// model. It remembers which models it asked. Its state lives on its own
// serial executor; every operation hops there.
class RoutingCorrector final : public Corrector, public std::enable_shared_from_this<RoutingCorrector> {
 public:
  // Makes the local-model corrector, the first time one is needed; callable
  // from any thread.
  using MakeLocal = std::function<std::shared_ptr<LocalModelCorrector>()>;

  // Its serial executor is a strand of `pool` (the process's WorkPool in the
  // application), never the caller's executor: a caller on the main
  // executor only has the results posted back to it. `pool` and `clock`
  // outlive the router.
  static std::shared_ptr<RoutingCorrector> create(platform::WorkPool& pool, const platform::Clock& clock,
                                                  ModelChoice defaultChoice, LanguageDetector detector,
                                                  bool appliesGuardrail,
                                                  std::shared_ptr<FoundationModelsCorrector> apple,
                                                  MakeLocal makeLocal);

  asio::awaitable<std::vector<TextEdit>> correct(std::u16string text, LanguageSettingsMap languages) override;
  // The display names of the models asked during the current or last run.
  asio::awaitable<std::vector<std::string>> answeringModels() override;
  asio::awaitable<CorrectionOutcome> outcome() override;

  // The model of every entry of `languages`, enabled or not, in its order.
  std::vector<ModelChoice> choices(const LanguageSettingsMap& languages) const;
  // 20 s from now, only when no language and not the default can reach a
  // local model.
  std::optional<CorrectionDeadline> deadline(const LanguageSettingsMap& languages) const;

  // Loads `model` into the local-model corrector, made first if need be.
  asio::awaitable<LocalModelCorrector::LoadOutcome> preload(LocalModel model);
  // Stops and empties the local-model corrector's loads, then drops it.
  asio::awaitable<void> releaseLocal();
  // Stops the local-model corrector's loads; it and what it loaded stay.
  asio::awaitable<void> cancelLocalLoading();
  // The same, returning once those loads have ended.
  asio::awaitable<void> stopLocalLoading();

 private:
  RoutingCorrector(const asio::any_io_executor& executor, const platform::Clock& clock, ModelChoice defaultChoice,
                   LanguageDetector detector, bool appliesGuardrail, std::shared_ptr<FoundationModelsCorrector> apple,
                   MakeLocal makeLocal);

  asio::awaitable<std::vector<TextEdit>> correctHere(std::u16string text, LanguageSettingsMap languages);
  asio::awaitable<std::vector<std::string>> answeringModelsHere();
  asio::awaitable<CorrectionOutcome> outcomeHere();
  asio::awaitable<LocalModelCorrector::LoadOutcome> preloadHere(LocalModel model);
  asio::awaitable<void> releaseLocalHere();
  asio::awaitable<void> cancelLocalLoadingHere();
  asio::awaitable<void> stopLocalLoadingHere();

  // The chunk call of one run, which sees the run's settings and deadline.
  asio::awaitable<std::optional<std::u16string>> correctChunk(std::u16string chunk, CorrectionLanguage language,
                                                              bool startsText,
                                                              std::shared_ptr<const LanguageSettingsMap> languages,
                                                              std::optional<CorrectionDeadline> deadline);
  ModelChoice choiceFor(const LanguageSettingsMap& languages, CorrectionLanguage language) const;
  void record(ModelChoice choice);
  std::vector<std::string> answeringModelNames() const;
  // The local-model corrector, made on first use.
  std::shared_ptr<LocalModelCorrector> localCorrector();

  platform::SerialExecutor executor_;
  const platform::Clock& clock_;

  ModelChoice defaultChoice_;
  LanguageDetector detector_;
  bool appliesGuardrail_;
  std::shared_ptr<FoundationModelsCorrector> apple_;
  MakeLocal makeLocal_;
  std::shared_ptr<LocalModelCorrector> local_;
  std::vector<ModelChoice> answered_;
  CorrectionOutcome lastOutcome_;
};

}  // namespace quellmar
