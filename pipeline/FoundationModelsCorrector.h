#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pipeline/CorrectionDeadline.h"
#include "pipeline/Corrector.h"
#include "pipeline/LanguageDetector.h"
#include "platform/concurrency/Clock.h"
#include "platform/concurrency/SerialExecutor.h"
#include "platform/concurrency/WorkPool.h"
#include "platform/systemmodel/SystemLanguageModel.h"

namespace quellmar {

// The back end that asks the on-device model (on Linux the embedded model's
// corrector, Quellmar's own), chunk by chunk, under a 20 s
// deadline; every call under a deadline is capped at 6 s or the time left.
// Its operations run on its own serial executor.
class FoundationModelsCorrector final : public Corrector,
                                        public std::enable_shared_from_this<FoundationModelsCorrector> {
 public:
  static constexpr platform::Clock::Duration callCap = std::chrono::seconds(6);

  // The serial executor and the capped calls' tasks run on `pool` (the
  // process's WorkPool in the application), never on the caller's executor:
  // a caller on the main executor only has the results posted back to it.
  // `pool` and `clock` outlive the corrector.
  static std::shared_ptr<FoundationModelsCorrector> create(platform::WorkPool& pool, platform::Clock& clock,
                                                           std::shared_ptr<platform::OnDeviceModel> model,
                                                           LanguageDetector detector, bool appliesGuardrail);

  // Throws CorrectorError (modelUnavailable) when the model is not available.
  asio::awaitable<std::vector<TextEdit>> correct(std::u16string text, LanguageSettingsMap languages) override;
  asio::awaitable<CorrectionOutcome> outcome() override;

  // The model's correction of one chunk, or none when it gave nothing
  // usable: the quoted prompt, then once more unquoted with the English
  // instructions. Without a deadline the calls are not capped.
  asio::awaitable<std::optional<std::u16string>> correctChunk(std::u16string text, CorrectionLanguage language,
                                                              bool startsText,
                                                              std::optional<CorrectionDeadline> deadline);

  // One call of the model, capped when a timeout is given; none also for an
  // answer without a letter.
  asio::awaitable<std::optional<std::u16string>> respond(std::u16string instructions, std::u16string prompt,
                                                         std::optional<platform::Clock::Duration> timeout);

  // One uncapped call, in a session of its own; none when the model fails.
  static asio::awaitable<std::optional<std::u16string>> reply(platform::SystemLanguageModel model,
                                                              std::u16string instructions, std::u16string prompt);

  // The answer of `operation` (not yet started) if it comes within `limit`,
  // else none. The operation and the timer run as tasks of their own, not
  // as children of the caller, so cancelling the caller reaches neither.
  asio::awaitable<std::optional<std::u16string>> answered(platform::Clock::Duration limit,
                                                          asio::awaitable<std::optional<std::u16string>> operation);

 private:
  FoundationModelsCorrector(const asio::any_io_executor& executor, platform::Clock& clock,
                            std::shared_ptr<platform::OnDeviceModel> model, LanguageDetector detector,
                            bool appliesGuardrail);

  asio::awaitable<std::vector<TextEdit>> correctHere(std::u16string text, LanguageSettingsMap languages);
  asio::awaitable<CorrectionOutcome> outcomeHere();
  asio::awaitable<std::optional<std::u16string>> correctChunkHere(std::u16string text, CorrectionLanguage language,
                                                                  bool startsText,
                                                                  std::optional<CorrectionDeadline> deadline);
  asio::awaitable<std::optional<std::u16string>> askForChunk(std::u16string chunk, CorrectionLanguage language,
                                                             bool startsText, CorrectionDeadline deadline);
  std::optional<platform::Clock::Duration> capFor(const std::optional<CorrectionDeadline>& deadline) const;

  asio::any_io_executor executor_;
  platform::SerialExecutor serial_;
  platform::Clock& clock_;
  LanguageDetector detector_;
  platform::SystemLanguageModel model_;
  bool appliesGuardrail_;
  CorrectionOutcome lastOutcome_;
};

}  // namespace quellmar
