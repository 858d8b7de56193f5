/*
 * Corrects text by sending it to an on-device model chunk by chunk, with one retry in other words
 * when a chunk brings no usable answer. The public methods pass their inner coroutines to serial_;
 * correctHere gives the chunk loop a callback that leads through askForChunk and correctChunkHere
 * to respond and reply. A missing value means that the model gave nothing to use, while
 * cancellation and an unavailable model are thrown. lastOutcome_ carries the result of the last
 * finished correction over to outcome().
 */
#include "pipeline/FoundationModelsCorrector.h"

#include <algorithm>
#include <utility>

#include "pipeline/ChunkLoop.h"
#include "pipeline/CorrectedText.h"
#include "pipeline/CorrectionPrompts.h"
#include "pipeline/CorrectorError.h"
#include "pipeline/RetryPrompt.h"
#include "platform/concurrency/AnswerWithin.h"
#include "platform/concurrency/Cancelled.h"
#include "platform/log/Logger.h"
#include "platform/systemmodel/LanguageModelSession.h"
#include "platform/text/Characters.h"

namespace quellmar {

namespace {

using platform::Clock;

bool holdsLetter(std::u16string_view text) { return text::anyCharacter(text, text::is::letter); }

}  // namespace

// correctHere and correctChunkHere call shared_from_this, which works only on an object that a
// shared_ptr owns, so instances have to be made this way.
std::shared_ptr<FoundationModelsCorrector> FoundationModelsCorrector::create(
    platform::WorkPool& pool, Clock& clock, std::shared_ptr<platform::OnDeviceModel> model, LanguageDetector detector,
    bool appliesGuardrail) {
  return std::shared_ptr<FoundationModelsCorrector>(new FoundationModelsCorrector(
      pool.executor(), clock, std::move(model), std::move(detector), appliesGuardrail));
}

FoundationModelsCorrector::FoundationModelsCorrector(const asio::any_io_executor& executor, Clock& clock,
                                                     std::shared_ptr<platform::OnDeviceModel> model,
                                                     LanguageDetector detector, bool appliesGuardrail)
    : executor_(executor),
      serial_(executor),
      clock_(clock),
      detector_(std::move(detector)),
      model_(std::move(model), platform::SystemLanguageModel::UseCase::general,
             platform::SystemLanguageModel::Guardrails::permissiveContentTransformations),
      appliesGuardrail_(appliesGuardrail) {}

asio::awaitable<std::vector<TextEdit>> FoundationModelsCorrector::correct(std::u16string text,
                                                                          LanguageSettingsMap languages) {
  return serial_.run(correctHere(std::move(text), std::move(languages)));
}

asio::awaitable<CorrectionOutcome> FoundationModelsCorrector::outcome() { return serial_.run(outcomeHere()); }

asio::awaitable<std::optional<std::u16string>> FoundationModelsCorrector::correctChunk(
    std::u16string text, CorrectionLanguage language, bool startsText, std::optional<CorrectionDeadline> deadline) {
  return serial_.run(correctChunkHere(std::move(text), language, startsText, deadline));
}

asio::awaitable<std::vector<TextEdit>> FoundationModelsCorrector::correctHere(std::u16string text,
                                                                              LanguageSettingsMap languages) {
  const auto self = shared_from_this();
  if (!model_.isAvailable()) throw CorrectorError(CorrectorErrorKind::modelUnavailable);
  // One deadline covers the whole text: the callback carries a copy of it to each chunk, so time
  // spent on early chunks is lost to later ones.
  const auto deadline = CorrectionDeadline::startingNow(clock_);
  AskModel askModel = [self, deadline](std::u16string chunk, CorrectionLanguage language, bool startsText) {
    return self->askForChunk(std::move(chunk), language, startsText, deadline);
  };
  auto running = correctInChunks(std::move(text), std::move(languages), detector_, appliesGuardrail_, deadline,
                                 std::move(askModel));
  ChunkLoopResult result = co_await std::move(running);
  // Reached only once the loop has finished; if it throws, outcome() still gives the earlier
  // result.
  lastOutcome_ = std::move(result.outcome);
  co_return std::move(result.edits);
}

asio::awaitable<CorrectionOutcome> FoundationModelsCorrector::outcomeHere() { co_return lastOutcome_; }

asio::awaitable<std::optional<std::u16string>> FoundationModelsCorrector::askForChunk(std::u16string chunk,
                                                                                      CorrectionLanguage language,
                                                                                      bool startsText,
                                                                                      CorrectionDeadline deadline) {
  // A chunk such as "12:30" has nothing to correct, so the model is not called.
  if (!holdsLetter(chunk)) co_return std::nullopt;
  // Already part of the work that correctHere started through serial_, so it calls the inner
  // coroutine and not correctChunk.
  co_return co_await correctChunkHere(std::move(chunk), language, startsText, deadline);
}

std::optional<Clock::Duration> FoundationModelsCorrector::capFor(
    const std::optional<CorrectionDeadline>& deadline) const {
  if (!deadline) return std::nullopt;
  // With 3 seconds left and a longer callCap the limit is 3 seconds; with more time left than
  // callCap, one slow call still cannot use it all up.
  return std::min(deadline->timeLeft(), callCap);
}

asio::awaitable<std::optional<std::u16string>> FoundationModelsCorrector::correctChunkHere(
    std::u16string text, CorrectionLanguage language, bool startsText, std::optional<CorrectionDeadline> deadline) {
  // Keeps the corrector alive while this coroutine is suspended, even if its owner lets go.
  const auto self = shared_from_this();
  // `text` is not moved into the prompt, as the retry needs it again.
  auto quoted = respond(instructions(language, startsText), prompt(language, text, true), capFor(deadline));
  std::optional<std::u16string> answer = co_await std::move(quoted);
  if (answer) co_return answer;
  // Without a deadline the retry always follows a missing answer.
  if (deadline && deadline->hasPassed()) co_return std::nullopt;

  platform::Logger::app().info("Retrying a declined chunk unquoted");
  // capFor is asked afresh, so the retry gets only the time the first try left.
  auto unquoted =
      respond(instructions(CorrectionLanguage::english, startsText), retryPrompt(language, text), capFor(deadline));
  co_return co_await std::move(unquoted);
}

asio::awaitable<std::optional<std::u16string>> FoundationModelsCorrector::respond(
    std::u16string instructions, std::u16string prompt, std::optional<Clock::Duration> timeout) {
  std::optional<std::u16string> answer;
  if (!timeout) {
    auto call = reply(model_, std::move(instructions), std::move(prompt));
    answer = co_await std::move(call);
  } else {
    auto capped = answered(*timeout, reply(model_, std::move(instructions), std::move(prompt)));
    answer = co_await std::move(capped);
  }
  // An empty answer, or one like "...", counts as none, so on the first try it leads to the retry.
  if (answer && !holdsLetter(*answer)) {
    platform::Logger::app().info("Model returned nothing usable");
    co_return std::nullopt;
  }
  co_return answer;
}

// Takes its arguments by value: an asio coroutine starts only when awaited, and by then references
// to a caller's temporaries could be gone.
asio::awaitable<std::optional<std::u16string>> FoundationModelsCorrector::reply(platform::SystemLanguageModel model,
                                                                                std::u16string instructions,
                                                                                std::u16string prompt) {
  // A session for this one call, so nothing of one chunk reaches the next.
  const platform::LanguageModelSession session(std::move(model), std::move(instructions));
  try {
    // Greedy sampling takes the likeliest token at each step, so the correction does not hang on a
    // random draw.
    auto responding = session.respond(std::move(prompt), platform::generating<CorrectedText>,
                                      platform::IncludeSchemaInPrompt::yes,
                                      {.sampling = platform::GenerationOptions::SamplingMode::greedy});
    auto response = co_await std::move(responding);
    co_return std::move(response.content.text);
  } catch (const platform::Cancelled&) {
    // Passed on so that a cancellation is not taken for a declined chunk, which would make
    // correctChunkHere start the retry.
    throw;
  } catch (const std::exception& error) {
    // Other failures end here as a missing value, so one declined chunk does not stop the rest of
    // the text.
    platform::Logger::app().info("Model declined a chunk: {}", error.what());
  }
  co_return std::nullopt;
}

asio::awaitable<std::optional<std::u16string>> FoundationModelsCorrector::answered(
    Clock::Duration limit, asio::awaitable<std::optional<std::u16string>> operation) {
  // `operation` has not started yet, as asio's awaitables are lazy, so the limit covers the whole
  // call.
  return platform::answerWithin(limit, std::move(operation), clock_, executor_);
}

}  // namespace quellmar
