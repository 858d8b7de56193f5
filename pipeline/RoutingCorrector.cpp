/*
 * Sends each chunk of a run to the local corrector or the on-device one, by the model set for the
 * chunk's language or else the default. Public methods hand a matching "Here" coroutine to
 * executor_, which is where the answered models, the last outcome and the local corrector are
 * touched. A run clears the answered list, lets correctInChunks call back into correctChunk, and
 * stores the outcome at the end, so answeringModels and outcome are meant to be asked after
 * correct has finished. The local corrector is made on first need and can be released and made
 * again.
 */
#include "pipeline/RoutingCorrector.h"

#include <algorithm>

#include "pipeline/ChunkLoop.h"

namespace quellmar {

// The router has to be owned by a shared_ptr, because its coroutines call shared_from_this.
std::shared_ptr<RoutingCorrector> RoutingCorrector::create(platform::WorkPool& pool, const platform::Clock& clock,
                                                           ModelChoice defaultChoice, LanguageDetector detector,
                                                           bool appliesGuardrail,
                                                           std::shared_ptr<FoundationModelsCorrector> apple,
                                                           MakeLocal makeLocal) {
  return std::shared_ptr<RoutingCorrector>(new RoutingCorrector(pool.executor(), clock, defaultChoice,
                                                                std::move(detector), appliesGuardrail,
                                                                std::move(apple), std::move(makeLocal)));
}

RoutingCorrector::RoutingCorrector(const asio::any_io_executor& executor, const platform::Clock& clock,
                                   ModelChoice defaultChoice, LanguageDetector detector, bool appliesGuardrail,
                                   std::shared_ptr<FoundationModelsCorrector> apple, MakeLocal makeLocal)
    : executor_(executor),
      clock_(clock),
      defaultChoice_(defaultChoice),
      detector_(std::move(detector)),
      appliesGuardrail_(appliesGuardrail),
      apple_(std::move(apple)),
      makeLocal_(std::move(makeLocal)) {}

asio::awaitable<std::vector<TextEdit>> RoutingCorrector::correct(std::u16string text, LanguageSettingsMap languages) {
  // Calling correctHere only builds the coroutine; its body starts once it is awaited through
  // executor_.
  return executor_.run(correctHere(std::move(text), std::move(languages)));
}

asio::awaitable<std::vector<std::string>> RoutingCorrector::answeringModels() {
  return executor_.run(answeringModelsHere());
}

asio::awaitable<CorrectionOutcome> RoutingCorrector::outcome() { return executor_.run(outcomeHere()); }

asio::awaitable<LocalModelCorrector::LoadOutcome> RoutingCorrector::preload(LocalModel model) {
  return executor_.run(preloadHere(model));
}

asio::awaitable<void> RoutingCorrector::releaseLocal() { return executor_.run(releaseLocalHere()); }

asio::awaitable<void> RoutingCorrector::cancelLocalLoading() { return executor_.run(cancelLocalLoadingHere()); }

asio::awaitable<void> RoutingCorrector::stopLocalLoading() { return executor_.run(stopLocalLoadingHere()); }

std::vector<ModelChoice> RoutingCorrector::choices(const LanguageSettingsMap& languages) const {
  std::vector<ModelChoice> all;
  // One entry for each language in the map, repeats included; a language without a model of its
  // own counts as the default.
  for (const auto& [language, settings] : languages) all.push_back(settings.model.value_or(defaultChoice_));
  return all;
}

std::optional<CorrectionDeadline> RoutingCorrector::deadline(const LanguageSettingsMap& languages) const {
  const auto all = choices(languages);
  // The default is tested on its own because a chunk's language may be absent from the map and
  // then falls back to it. With an empty map none_of is true, so a local default alone must rule
  // the deadline out.
  const bool onDeviceOnly = !defaultChoice_.isLocal() &&
                            std::none_of(all.begin(), all.end(), [](const ModelChoice& c) { return c.isLocal(); });
  if (!onDeviceOnly) return std::nullopt;
  // The clock starts before the first chunk, so all chunks of the run share one deadline.
  return CorrectionDeadline::startingNow(clock_);
}

asio::awaitable<std::vector<TextEdit>> RoutingCorrector::correctHere(std::u16string text,
                                                                     LanguageSettingsMap languages) {
  // Keeps the router alive while the coroutine is suspended, even if its last outside owner lets
  // go.
  const auto self = shared_from_this();
  // Has to be worked out before the map is moved away below.
  const auto runDeadline = deadline(languages);
  answered_.clear();
  // The callback gets its own shared copy of the settings, as the map itself moves into
  // correctInChunks; chunks then pass a pointer around and not the map.
  AskModel ask = [self, settings = std::make_shared<const LanguageSettingsMap>(languages), runDeadline](
                     std::u16string chunk, CorrectionLanguage language, bool startsText) {
    return self->correctChunk(std::move(chunk), language, startsText, settings, runDeadline);
  };
  auto running =
      correctInChunks(std::move(text), std::move(languages), detector_, appliesGuardrail_, runDeadline, std::move(ask));
  auto result = co_await std::move(running);
  // Reached only when the run ends normally. If it throws, outcome still reports the run before,
  // while the answered list already belongs to this one.
  lastOutcome_ = std::move(result.outcome);
  co_return std::move(result.edits);
}

asio::awaitable<std::vector<std::string>> RoutingCorrector::answeringModelsHere() { co_return answeringModelNames(); }

asio::awaitable<CorrectionOutcome> RoutingCorrector::outcomeHere() { co_return lastOutcome_; }

asio::awaitable<std::optional<std::u16string>> RoutingCorrector::correctChunk(
    std::u16string chunk, CorrectionLanguage language, bool startsText,
    std::shared_ptr<const LanguageSettingsMap> languages, std::optional<CorrectionDeadline> deadline) {
  const auto self = shared_from_this();
  const auto choice = choiceFor(*languages, language);
  // Recorded before the call, so a model that throws or returns nothing is listed as well.
  record(choice);
  if (const auto model = choice.localModel()) {
    // Kept for the call: a release meanwhile drops only the router's hold.
    const auto local = localCorrector();
    co_return co_await local->correctChunk(std::move(chunk), language, startsText, *model);
  }
  co_return co_await apple_->correctChunk(std::move(chunk), language, startsText, deadline);
}

ModelChoice RoutingCorrector::choiceFor(const LanguageSettingsMap& languages, CorrectionLanguage language) const {
  const auto entry = languages.find(language);
  // A missing entry and an entry without a model are treated alike, which must stay in step with
  // choices, or the deadline would be decided on other models than those used.
  return entry != languages.end() && entry->second.model ? *entry->second.model : defaultChoice_;
}

void RoutingCorrector::record(ModelChoice choice) {
  // Keeps the order of first use without repeats: chunks answered by A, B and A leave A, B.
  if (std::find(answered_.begin(), answered_.end(), choice) == answered_.end()) answered_.push_back(choice);
}

std::vector<std::string> RoutingCorrector::answeringModelNames() const {
  std::vector<std::string> names;
  for (const auto& choice : answered_) names.emplace_back(choice.displayName());
  return names;
}

std::shared_ptr<LocalModelCorrector> RoutingCorrector::localCorrector() {
  // Nothing suspends between the test and the assignment, so no interleaved coroutine can make a
  // second corrector. After a release the next call makes a fresh one.
  if (!local_) local_ = makeLocal_();
  return local_;
}

asio::awaitable<LocalModelCorrector::LoadOutcome> RoutingCorrector::preloadHere(LocalModel model) {
  const auto self = shared_from_this();
  // A preload creates the corrector if need be, unlike the cancel, stop and release calls, which
  // do nothing when there is none.
  const auto local = localCorrector();
  co_return co_await local->preload(model);
}

asio::awaitable<void> RoutingCorrector::releaseLocalHere() {
  const auto self = shared_from_this();
  if (!local_) co_return;
  // This copy holds the corrector through both waits, whatever happens to local_ meanwhile.
  const auto local = local_;
  co_await local->cancelLoading();
  co_await local->unloadAll();
  // Dropped last: until here localCorrector keeps handing out the same corrector. Calls still
  // running on it hold their own reference, so it goes away only when they are done.
  local_.reset();
}

asio::awaitable<void> RoutingCorrector::cancelLocalLoadingHere() {
  const auto self = shared_from_this();
  if (!local_) co_return;
  const auto local = local_;
  // The corrector itself stays in local_, so models already loaded need no new load.
  co_await local->cancelLoading();
}

asio::awaitable<void> RoutingCorrector::stopLocalLoadingHere() {
  const auto self = shared_from_this();
  if (!local_) co_return;
  const auto local = local_;
  // Waits for the loads to end, so a caller that is about to touch the downloaded files should
  // await this one and not cancelLocalLoading.
  co_await local->stopLoading();
}

}  // namespace quellmar
