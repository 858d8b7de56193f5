/*
 * Corrects text with local models, loading each one when it is first asked for and downloading it
 * if need be. The public coroutines pass their "Here" counterparts to executor_.run, and those
 * bodies call each other directly. A chunk gets its model from containerHere and its reply from
 * generate, while the blocking work of both runs on runtime_.blocking. containers_ holds the
 * loaded models, loading_ the loads under way, and generation_ tells whether a load that ends is
 * still wanted. These have no lock, so code that touches them must go through executor_.
 */
#include "pipeline/LocalModelCorrector.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <string_view>
#include <system_error>

#include "pipeline/ChunkLoop.h"
#include "pipeline/CorrectionPrompts.h"
#include "pipeline/LocalModelUnavailable.h"
#include "pipeline/ModelReply.h"
#include "platform/concurrency/Cancellation.h"
#include "platform/concurrency/Cancelled.h"
#include "platform/hub/HubClient.h"
#include "platform/hub/HubError.h"
#include "platform/llm/ChatSession.h"
#include "platform/llm/ModelConfiguration.h"
#include "platform/log/Logger.h"
#include "platform/text/Characters.h"

namespace quellmar {

using platform::Logger;

namespace {

constexpr auto progressPollInterval = std::chrono::milliseconds(400);
constexpr std::u16string_view replyInstruction = u"\n\nReply with the corrected text only, on a single line, with no explanation.";

const platform::ModelConfiguration& presetOf(LocalModel model) {
  // The fallback here is Qwen, while factsOf in LocalModel.cpp falls back to Gemma: a third model
  // must be added in both places.
  return model == LocalModel::gemma4_e2b ? platform::ModelPresets::gemma4_e2b_it_4bit()
                                         : platform::ModelPresets::qwen35_2b_4bit();
}

// A network failure, or the hub's own server failing, reads as an
// unreachable hub; a write refused for want of room as no space.
LocalModelCorrector::LoadOutcome failureOutcome(const std::exception_ptr& error) {
  using Outcome = LocalModelCorrector::LoadOutcome;
  // Copied at once, as a later strerror call may overwrite its buffer. A file system HubError is
  // recognised as lack of space by finding this text in its message.
  const std::string noSpace = std::strerror(ENOSPC);
  try {
    std::rethrow_exception(error);
  } catch (const platform::HubError& e) {
    // A status of 503 counts as an unreachable hub; a 404 matches neither test and ends as failed.
    if (e.kind() == platform::HubErrorKind::network || (e.kind() == platform::HubErrorKind::httpStatus &&
                                                        e.httpStatus() >= 500))
      return Outcome::hubUnreachable;
    if (e.kind() == platform::HubErrorKind::fileSystem && std::string_view(e.what()).find(noSpace) != std::string_view::npos)
      return Outcome::noSpace;
  } catch (const std::system_error& e) {
    if (e.code() == std::errc::no_space_on_device) return Outcome::noSpace;
  } catch (...) {
    return Outcome::failed;
  }
  return Outcome::failed;
}

std::string errorDescription(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace

std::shared_ptr<LocalModelCorrector> LocalModelCorrector::create(Runtime runtime, LocalModel model,
                                                                 LanguageDetector detector,
                                                                 ProgressCallback onProgress, bool appliesGuardrail) {
  // The coroutines call shared_from_this, so an instance must be owned by a shared_ptr from the
  // start.
  return std::shared_ptr<LocalModelCorrector>(
      new LocalModelCorrector(runtime, model, std::move(detector), std::move(onProgress), appliesGuardrail));
}

LocalModelCorrector::LocalModelCorrector(Runtime runtime, LocalModel model, LanguageDetector detector,
                                         ProgressCallback onProgress, bool appliesGuardrail)
    : runtime_(runtime),
      executor_(runtime.executor),
      model_(model),
      detector_(std::move(detector)),
      onProgress_(std::move(onProgress)),
      appliesGuardrail_(appliesGuardrail) {}

asio::awaitable<std::vector<TextEdit>> LocalModelCorrector::correct(std::u16string text,
                                                                    LanguageSettingsMap languages) {
  return executor_.run(correctHere(std::move(text), std::move(languages)));
}

asio::awaitable<CorrectionOutcome> LocalModelCorrector::outcome() { return executor_.run(outcomeHere()); }

asio::awaitable<std::optional<std::u16string>> LocalModelCorrector::correctChunk(std::u16string chunk,
                                                                                 CorrectionLanguage language,
                                                                                 bool startsText, LocalModel model) {
  return executor_.run(correctChunkHere(std::move(chunk), language, startsText, model));
}

std::optional<ModelLoadFailure> LocalModelCorrector::failureOf(LocalModel model, LoadOutcome outcome) {
  if (!isFailure(outcome)) return std::nullopt;
  // The disk is asked before the outcome: with a complete copy there, even hubUnreachable is
  // reported as a failure to load, not to download.
  if (isDownloaded(model)) return ModelLoadFailure::load;
  if (outcome == LoadOutcome::hubUnreachable) return ModelLoadFailure::hubUnreachable;
  if (outcome == LoadOutcome::noSpace) return ModelLoadFailure::noSpace;
  return ModelLoadFailure::download;
}

asio::awaitable<LocalModelCorrector::LoadOutcome> LocalModelCorrector::preload(LocalModel model) {
  return executor_.run(preloadHere(model));
}

asio::awaitable<LocalModelCorrector::Container> LocalModelCorrector::container(LocalModel model) {
  return executor_.run(containerHere(model));
}

asio::awaitable<void> LocalModelCorrector::cancelLoading() { return executor_.run(cancelLoadingHere()); }

asio::awaitable<void> LocalModelCorrector::stopLoading() { return executor_.run(stopLoadingHere()); }

asio::awaitable<void> LocalModelCorrector::unloadAll() { return executor_.run(unloadAllHere()); }

asio::awaitable<std::vector<TextEdit>> LocalModelCorrector::correctHere(std::u16string text,
                                                                        LanguageSettingsMap languages) {
  // Keeps the corrector alive while this coroutine is suspended, even if its owner lets go of it.
  const auto self = shared_from_this();
  // A language's own local model, else (none, or the on-device model) this corrector's.
  std::map<CorrectionLanguage, LocalModel> modelOf;
  for (const auto& [language, settings] : languages) {
    if (const auto own = settings.model ? settings.model->localModel() : std::nullopt) modelOf.emplace(language, *own);
  }
  // A plain lambda that returns askModel's awaitable. Were it a coroutine itself, it would read
  // its captures through the closure after each suspension and need the closure to live that long.
  AskModel ask = [self, modelOf = std::move(modelOf)](std::u16string chunk, CorrectionLanguage language,
                                                       bool startsText) {
    const auto own = modelOf.find(language);
    return self->askModel(std::move(chunk), language, startsText, own == modelOf.end() ? self->model_ : own->second);
  };
  auto running =
      correctInChunks(std::move(text), std::move(languages), detector_, appliesGuardrail_, std::nullopt, std::move(ask));
  auto result = co_await std::move(running);
  // Kept for outcome(), which thus reports the correct() that finished last. A run that throws
  // leaves the earlier value in place.
  lastOutcome_ = std::move(result.outcome);
  co_return std::move(result.edits);
}

asio::awaitable<CorrectionOutcome> LocalModelCorrector::outcomeHere() { co_return lastOutcome_; }

asio::awaitable<std::optional<std::u16string>> LocalModelCorrector::askModel(std::u16string chunk,
                                                                             CorrectionLanguage language,
                                                                             bool startsText, LocalModel model) {
  const auto self = shared_from_this();
  // A failed or cancelled load passes to the caller as it was thrown; correctChunkHere is the one
  // that translates it.
  auto loaded = co_await containerHere(model);
  co_return co_await generate(std::move(chunk), language, startsText, model, std::move(loaded));
}

// Unlike askModel, separates the ways a load can end: a cancelled one gives no correction, and
// another failure becomes a LocalModelUnavailable with its reason.
asio::awaitable<std::optional<std::u16string>> LocalModelCorrector::correctChunkHere(std::u16string chunk,
                                                                                     CorrectionLanguage language,
                                                                                     bool startsText,
                                                                                     LocalModel model) {
  const auto self = shared_from_this();
  Container loaded;
  std::exception_ptr failure;
  try {
    loaded = co_await containerHere(model);
  } catch (const platform::Cancelled&) {
    Logger::app().info("{} is no longer wanted, leaving the chunk alone", displayName(model));
    co_return std::nullopt;
  } catch (...) {
    failure = std::current_exception();
  }
  // The dereference relies on isFailure accepting each result of failureOutcome, which returns
  // only hubUnreachable, noSpace or failed.
  if (failure) throw LocalModelUnavailable(model, *failureOf(model, failureOutcome(failure)));
  co_return co_await generate(std::move(chunk), language, startsText, model, std::move(loaded));
}

asio::awaitable<std::optional<std::u16string>> LocalModelCorrector::generate(std::u16string chunk,
                                                                             CorrectionLanguage language,
                                                                             bool startsText, LocalModel model,
                                                                             Container container) {
  std::u16string request = prompt(language, chunk, false);
  request += replyInstruction;
  // Asks the model to answer without a thinking passage; only Qwen is sent this.
  if (model == LocalModel::qwen35_2b) request += u" /no_think";
  // Runs on the blocking pool, so it owns all it uses. The chunk stays with the coroutine, which
  // needs it again to clean the reply.
  auto respond = [container = std::move(container), instructions = instructions(language, startsText),
                  request = std::move(request)](std::stop_token stop) {
    // Greedy decoding without limits or penalties: the runtime's defaults.
    platform::ChatSession session(container, instructions, platform::GenerateParameters{}, platform::InputProcessing{});
    return session.respond(request, stop);
  };
  std::u16string reply;
  std::exception_ptr failure;
  try {
    reply = co_await runtime_.blocking.run(std::move(respond));
  } catch (...) {
    // A cancelled generation lands here too: like an error, it is logged and gives no correction
    // instead of being thrown.
    failure = std::current_exception();
  }
  if (failure) {
    Logger::app().info("Local model failed a chunk: {}", errorDescription(failure));
    co_return std::nullopt;
  }
  auto cleaned = cleanModelReply(reply, chunk);
  // A reply such as "..." or "42" has no letter and is dropped, so it cannot replace the chunk.
  if (!text::anyCharacter(cleaned, text::is::letter)) {
    Logger::app().info("Model returned nothing usable");
    co_return std::nullopt;
  }
  co_return cleaned;
}

asio::awaitable<LocalModelCorrector::LoadOutcome> LocalModelCorrector::preloadHere(LocalModel model) {
  const auto self = shared_from_this();
  std::exception_ptr failure;
  try {
    // The container is not needed here: containerHere has put it in containers_ for later
    // requests.
    co_await containerHere(model);
  } catch (const platform::Cancelled&) {
    co_return LoadOutcome::cancelled;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return LoadOutcome::loaded;
  Logger::app().error("Could not load {}: {}", displayName(model), errorDescription(failure));
  co_return failureOutcome(failure);
}

// Gives the loaded model, joins a load under way, or starts one. No suspension lies between the
// two lookups and the new entry in loading_, so a second request on the executor finds that entry
// and does not load the model twice.
asio::awaitable<LocalModelCorrector::Container> LocalModelCorrector::containerHere(LocalModel model) {
  const auto self = shared_from_this();
  if (const auto loaded = containers_.find(model); loaded != containers_.end()) co_return loaded->second;
  if (const auto underWay = loading_.find(model); underWay != loading_.end()) {
    // A copy of the task, as the entry may be erased from loading_ during the wait.
    const auto load = underWay->second;
    co_return co_await load.value(platform::OnCallerCancel::cancelTask);
  }

  // abandonLoads raises the counter. A load started under 4 that ends when it stands at 5 is
  // discarded below, even if it succeeded.
  const auto startedUnder = generation_;
  Logger::app().info("Loading {}", displayName(model));
  // Asked before the load starts, as the download itself changes the answer. Progress is reported
  // only when this is true.
  const bool needsDownload = !isDownloaded(model);
  if (needsDownload) onProgress_(model, 0.0);
  // Shared by the loader, which writes the latest report, and the poller, which reads it.
  auto tracker = std::make_shared<ProgressTracker>();
  const auto load = platform::spawn(runtime_.executor, loadContainer(runtime_, model, tracker));
  loading_.insert_or_assign(model, load);
  const auto poller =
      platform::spawn(runtime_.executor, pollProgress(runtime_.clock, needsDownload, onProgress_, model, tracker));

  Container container;
  std::exception_ptr failure;
  try {
    container = co_await load.value(platform::OnCallerCancel::cancelTask);
  } catch (...) {
    // Kept instead of handled here: the poller must be awaited on failure too, and a catch block
    // cannot contain co_await.
    failure = std::current_exception();
  }
  // The poller of a download loops until it is cancelled, so the cancel must come before the wait.
  // Waiting for it makes its closing report arrive before the caller learns how the load ended.
  poller.cancel();
  co_await poller.value();

  // A newer load of the model, started after this one was abandoned, keeps its entry.
  if (const auto entry = loading_.find(model); entry != loading_.end() && entry->second == load) loading_.erase(entry);
  if (failure) std::rethrow_exception(failure);
  // A cancel is only a request, and a load may finish despite it. Storing its container would
  // bring back a model that unloadAll has just dropped.
  if (generation_ != startedUnder) {
    Logger::app().info("Discarded {}, no longer wanted", displayName(model));
    throw platform::Cancelled();
  }
  containers_.insert_or_assign(model, container);
  Logger::app().info("Loaded {}", displayName(model));
  co_return container;
}

asio::awaitable<void> LocalModelCorrector::cancelLoadingHere() {
  // Gives up the loads of all models, not just model_, and does not wait for them to end, as
  // stopLoadingHere does.
  abandonLoads();
  Logger::app().info("Cancelled loading {}", displayName(model_));
  co_return;
}

asio::awaitable<void> LocalModelCorrector::stopLoadingHere() {
  const auto self = shared_from_this();
  std::vector<platform::Task<Container>> stopped;
  // The tasks are copied first because abandonLoads empties loading_.
  for (const auto& [model, load] : loading_) stopped.push_back(load);
  abandonLoads();
  for (const auto& load : stopped) {
    try {
      co_await load.value();
    } catch (...) {
      // Only its end matters here.
    }
  }
}

asio::awaitable<void> LocalModelCorrector::unloadAllHere() {
  // Comes before the clearing, so that a load still running cannot put its container back
  // afterwards.
  abandonLoads();
  containers_.clear();
  co_return;
}

// Never suspends, so on the executor no request sees the counter raised but the old loads still
// listed. With loading_ empty, the next request for a model starts a new load instead of joining a
// cancelled one.
void LocalModelCorrector::abandonLoads() {
  ++generation_;
  for (const auto& [model, load] : loading_) load.cancel();
  loading_.clear();
}

// Works from its arguments alone and touches no member of the corrector.
asio::awaitable<LocalModelCorrector::Container> LocalModelCorrector::loadContainer(
    Runtime runtime, LocalModel model, std::shared_ptr<ProgressTracker> tracker) {
  auto work = [runtime, model, tracker](std::stop_token stop) {
    HubBridge downloader(runtime.hubClient());
    // Only the newest report is kept; those that arrive between two polls are overwritten.
    const platform::ProgressHandler keepLatest = [tracker](std::shared_ptr<const platform::ProgressReport> report) {
      std::scoped_lock lock(tracker->lock);
      tracker->progress = std::move(report);
    };
    return runtime.loader.load(downloader, runtime.tokenizers, presetOf(model), false, keepLatest, stop);
  };
  co_return co_await runtime.blocking.run(std::move(work));
}

// Continues the reports that containerHere opens with 0.0: a fraction at each poll, then an empty
// value once cancelled, whether the load succeeded or failed. Without a download it ends at once
// and reports nothing.
asio::awaitable<void> LocalModelCorrector::pollProgress(platform::Clock& clock, bool needsDownload,
                                                        ProgressCallback onProgress, LocalModel model,
                                                        std::shared_ptr<ProgressTracker> tracker) {
  if (!needsDownload) co_return;
  for (;;) {
    const bool cancelled = co_await platform::isCancelled();
    if (cancelled) {
      onProgress(model, std::nullopt);
      co_return;
    }
    std::shared_ptr<const platform::ProgressReport> report;
    {
      // Held only to copy the pointer, so that a slow onProgress cannot keep the loader waiting.
      std::scoped_lock lock(tracker->lock);
      report = tracker->progress;
    }
    // Until the loader has reported for the first time there is nothing to pass on, and the
    // opening 0.0 stands.
    if (report) onProgress(model, report->fractionCompleted());
    try {
      co_await clock.sleepUntil(clock.now() + progressPollInterval);
    } catch (const platform::Cancelled&) {
      // The next check ends the poller.
    }
  }
}

}  // namespace quellmar
