// The corrector set-up of the app model: rebuilding the router from the
// settings, the model choice and its override, and the local models'
// downloads and removal.
#include <algorithm>
#include <cmath>

#include <asio/post.hpp>
#include <fmt/format.h>

#include "app/AppModel.h"
#include "pipeline/CorrectionLanguage.h"
#include "pipeline/FoundationModelsCorrector.h"
#include "platform/concurrency/MainThread.h"
#include "platform/llm/ModelLoader.h"
#include "platform/log/Logger.h"
#include "platform/text/Utf.h"

namespace quellmar {

namespace {

// A fraction a corrector reported, kept within 0 and 1.
double clampedFraction(double fraction) { return std::isnan(fraction) ? 0 : std::clamp(fraction, 0.0, 1.0); }

// Lets a replaced router's local model go once its loads have ended.
asio::awaitable<void> releasing(std::shared_ptr<RoutingCorrector> router) {
  // Loads are stopped first, so that none is still bringing the model in when it is released. The
  // coroutine's own pointer keeps the replaced router alive until both steps are done.
  co_await router->stopLocalLoading();
  co_await router->releaseLocal();
}

// Takes the corrector by value, so callers may erase their Fetcher at once while the cancelling
// goes on.
asio::awaitable<void> cancelling(std::shared_ptr<LocalModelCorrector> corrector) { co_await corrector->cancelLoading(); }

asio::awaitable<void> cancellingLocal(std::shared_ptr<RoutingCorrector> router) {
  co_await router->cancelLocalLoading();
}

}  // namespace

ModelChoice AppModel::modelChoice() const {
  return modelOverride_.get().value_or(preferences_.defaultModel());
}

std::vector<CorrectionLanguage> AppModel::preferredLanguages() {
  const auto& preferred = preferredCorrectionLanguages();
  return {preferred.begin(), preferred.end()};  // in declaration order
}

std::vector<CorrectionLanguage> AppModel::detectorLanguages() const {
  auto languages = preferences_.enabledLanguages();
  // Stored settings may enable none, and a detector over none refuses every text.
  if (languages.empty()) languages.push_back(CorrectionLanguage::english);
  return languages;
}

// Replaces the whole router and never alters the one in use. The old one is sent off to release
// its model, its downloads are forgotten, a new number makes its late reports void, and the new
// router is installed before its preload starts.
void AppModel::configureCorrector() {
  platform::assertMainThread();
  // The cast gives null for the corrector made in the constructor, which is no router and has no
  // local model to release.
  if (auto old = std::dynamic_pointer_cast<RoutingCorrector>(engine_->corrector().get())) {
    // Finished releases are dropped here so that the list does not grow with each rebuild; the
    // others stay, because stopLoadsOf() must wait for them.
    std::erase_if(releases_, [](const auto& task) { return task.isFinished(); });
    releases_.push_back(platform::spawn(services_.mainExecutor, releasing(std::move(old))));
  }
  forgetRouterDownloads();
  // Reports carry the number of their router. After a step from 3 to 4, a late report marked 3 is
  // dropped by routerReported(). The old entries are cleared just before, while `routerDownloads_`
  // still describes the old router.
  const std::uint64_t router = ++router_;

  const auto languages = detectorLanguages();
  if (services_.onDeviceLanguages) services_.onDeviceLanguages({languages.begin(), languages.end()});
  const bool guardrail = preferences_.isGuardrailEnabled().get();
  // This is the local model from the settings, handed to the factory below. `choice` is what
  // corrects by default, override included, and decides what is preloaded; the two can differ.
  const auto localModel = preferences_.localModel().get();
  const auto choice = modelChoice();
  auto apple = FoundationModelsCorrector::create(services_.pool, services_.clock, services_.onDeviceModel,
                                                 LanguageDetector{languages}, guardrail);
  // Called on the router's executor, and maybe after the model is gone:
  // it needs nothing of the model but its reports' way home.
  auto makeLocal = [weak = weak_from_this(), runtime = services_.localModels, main = services_.mainExecutor, localModel,
                    languages, guardrail, router] {
    return makeLocalCorrector(weak, runtime, main, localModel, languages, guardrail, router);
  };
  auto routing = RoutingCorrector::create(services_.pool, services_.clock, choice, LanguageDetector{languages},
                                          guardrail, std::move(apple), std::move(makeLocal));
  // Installed before the preload is spawned, because the preload compares itself with the engine's
  // current corrector to learn whether it was replaced.
  engine_->setCorrector(routing);

  const auto preloaded = choice.localModel();
  // Only the current router loads: a replaced one's model is no longer coming.
  loading_.set(preloaded ? std::set<LocalModel>{*preloaded} : std::set<LocalModel>{});
  if (preloaded) {
    // A failure from an earlier attempt is cleared as the new load starts, so that observers do
    // not see an old reason beside a running load.
    modelFailures_.update([&](auto& failures) { failures.erase(*preloaded); });
    auto preloading = [](std::weak_ptr<AppModel> weak, std::shared_ptr<RoutingCorrector> router,
                         LocalModel model) -> asio::awaitable<void> {
      // The router is held across the wait but the model is not, so a long load does not delay the
      // model's end. The lambda captures nothing, since its object is gone long before the load
      // finishes.
      const auto outcome = co_await router->preload(model);
      const auto self = weak.lock();
      // A rebuild meanwhile leaves `loading` to the newer router.
      if (!self || self->engine_->corrector().get() != router) co_return;
      self->loading_.update([&](auto& models) { models.erase(model); });
      if (LocalModelCorrector::isFailure(outcome)) self->loadFailed(model, std::nullopt, outcome);
    };
    platform::spawn(services_.mainExecutor, preloading(weak_from_this(), routing, *preloaded));
  }
  platform::Logger::app().info("Correcting with {}, guardrail {}", choice.displayName(), guardrail ? "on" : "OFF");
}

// Static and given only copies and a weak pointer, because it runs on the router's executor, where
// the model's members must not be touched.
std::shared_ptr<LocalModelCorrector> AppModel::makeLocalCorrector(std::weak_ptr<AppModel> weak,
                                                                  LocalModelCorrector::Runtime runtime,
                                                                  asio::any_io_executor main, LocalModel model,
                                                                  std::vector<CorrectionLanguage> languages,
                                                                  bool appliesGuardrail, std::uint64_t router) {
  // Each report hops to the main thread and finds the model there, if it
  // still exists.
  auto onProgress = [weak, main, router](LocalModel reported, std::optional<double> fraction) {
    // A post never runs inside the caller, so the report is handled in a later turn on the main
    // executor, wherever the corrector made it.
    asio::post(main, [weak, router, reported, fraction] {
      if (const auto self = weak.lock()) self->routerReported(router, reported, fraction);
    });
  };
  return LocalModelCorrector::create(std::move(runtime), model, LanguageDetector{std::move(languages)},
                                     std::move(onProgress), appliesGuardrail);
}

void AppModel::routerReported(std::uint64_t router, LocalModel model, std::optional<double> fraction) {
  platform::assertMainThread();
  // A replaced router's late report would touch a newer download's entry.
  if (router != router_) return;
  // A fraction means that the download goes on, and no value means that it has ended. Reported 1.2
  // is shown as 1, and NaN as 0.
  if (fraction) {
    routerDownloads_.insert(model);
    downloads_.update([&](auto& downloads) { downloads[model] = clampedFraction(*fraction); });
  } else {
    routerDownloads_.erase(model);
    // The Models page's own download of it may still be going.
    if (!fetchers_.contains(model)) downloads_.update([&](auto& downloads) { downloads.erase(model); });
  }
}

void AppModel::forgetRouterDownloads() {
  // The replaced router's entries: its reports are ignored from now on.
  downloads_.update([&](auto& downloads) {
    // A model that also has a fetcher keeps its entry, since that download does not end with the
    // router.
    for (const auto model : routerDownloads_)
      if (!fetchers_.contains(model)) downloads.erase(model);
  });
  routerDownloads_.clear();
}

void AppModel::selectModelOverride(std::optional<ModelChoice> choice) {
  platform::assertMainThread();
  if (choice == modelOverride_.get()) return;
  // Set before the rebuild, which reads it through modelChoice(). The check above spares a full
  // rebuild, and a reload of the model, when nothing changed.
  modelOverride_.set(choice);
  configureCorrector();
}

void AppModel::startDownload(LocalModel model) {
  platform::assertMainThread();
  // `downloads_` also lists what the router is fetching, so a model that is already on its way for
  // correcting is not fetched a second time.
  if (downloads_.get().contains(model) || isDownloaded(model)) return;
  const std::uint64_t id = ++nextFetcher_;
  auto onProgress = [weak = weak_from_this(), main = services_.mainExecutor, id](LocalModel reported,
                                                                                  std::optional<double> fraction) {
    asio::post(main, [weak, id, reported, fraction] {
      if (const auto self = weak.lock()) self->fetcherReported(id, reported, fraction);
    });
  };
  // The languages and guardrail given here do not matter for correcting: fetching() only preloads
  // this corrector and unloads it again.
  auto fetcher = LocalModelCorrector::create(services_.localModels, model, LanguageDetector{preferredLanguages()},
                                             std::move(onProgress), true);
  modelFailures_.update([&](auto& failures) { failures.erase(model); });
  auto task = platform::spawn(services_.mainExecutor, fetching(weak_from_this(), fetcher, model, id));
  // Reports are posted to the main executor, so none is handled before this function has returned
  // and the entry with its id is in place.
  fetchers_.insert_or_assign(model, Fetcher{std::move(fetcher), id, std::move(task)});
  // Entered at 0 at once, before the first report, so that the download shows immediately and a
  // second call for the same model returns early.
  downloads_.update([&](auto& downloads) { downloads[model] = 0; });
}

void AppModel::fetcherReported(std::uint64_t id, LocalModel model, std::optional<double> fraction) {
  platform::assertMainThread();
  // A stopped fetcher's late report would touch a newer download's entry.
  const auto fetcher = fetchers_.find(model);
  // If download 5 was stopped and 6 started for the same model, a late report from 5 finds id 6
  // and is dropped; without the check its ending would erase the entry of 6.
  if (fetcher == fetchers_.end() || fetcher->second.id != id) return;
  if (fraction) {
    downloads_.update([&](auto& downloads) { downloads[model] = clampedFraction(*fraction); });
    return;
  }
  fetchers_.erase(fetcher);
  downloads_.update([&](auto& downloads) { downloads.erase(model); });
}

asio::awaitable<void> AppModel::fetching(std::weak_ptr<AppModel> weak, std::shared_ptr<LocalModelCorrector> fetcher,
                               LocalModel model, std::uint64_t id) {
  const auto outcome = co_await fetcher->preload(model);
  // The weights stay on disk; the model leaves memory.
  co_await fetcher->unloadAll();
  // The model is looked up only after the fetch and the unloading, so a long download does not
  // keep it alive.
  const auto self = weak.lock();
  if (self && LocalModelCorrector::isFailure(outcome)) self->loadFailed(model, id, outcome);
}

void AppModel::loadFailed(LocalModel model, std::optional<std::uint64_t> fetcher,
                          LocalModelCorrector::LoadOutcome outcome) {
  platform::assertMainThread();
  // Another download of the model, started meanwhile, has the last word.
  const auto running = fetchers_.find(model);
  // An empty `fetcher` equals no id, so a failure of the router's load is also passed over while a
  // separate download of the model runs. A fetcher whose entry is already gone may still record
  // its failure.
  if (running != fetchers_.end() && running->second.id != fetcher) return;
  const auto failure = LocalModelCorrector::failureOf(model, outcome);
  // An outcome that maps to no failure leaves the recorded ones untouched.
  if (!failure) return;
  modelFailures_.update([&](auto& failures) { failures[model] = *failure; });
  if (!fetcher)
    engine_->report(text::fromUtf8(modelFailedMessage(model, *failure)),
                    fmt::format("The model in use failed: {}, {}", rawValue(model), rawValue(*failure)));
}

void AppModel::cancelDownload(LocalModel model) {
  platform::assertMainThread();
  const auto fetcher = fetchers_.find(model);
  // Only downloads begun by startDownload() have an entry; one that the router makes is not
  // stopped here.
  if (fetcher == fetchers_.end()) return;
  platform::spawn(services_.mainExecutor, cancelling(fetcher->second.corrector));
  fetchers_.erase(fetcher);
  // Cleared by hand, because with the fetcher erased its closing report is ignored by
  // fetcherReported().
  downloads_.update([&](auto& downloads) { downloads.erase(model); });
}

void AppModel::stopLeadingDownload() {
  platform::assertMainThread();
  const auto leading = leadingDownload();
  if (!leading) return;
  cancelDownload(leading->first);
  // When another model does the correcting, stopping the download is enough. Otherwise the choice
  // must change as well, or the next rebuild would preload the model and begin fetching it again.
  if (modelChoice() != ModelChoice::local(leading->first)) return;
  if (auto router = std::dynamic_pointer_cast<RoutingCorrector>(engine_->corrector().get()))
    platform::spawn(services_.mainExecutor, cancellingLocal(std::move(router)));
  preferences_.setBackend(CorrectorBackend::appleOnDevice);
  // The override wins over the settings in modelChoice(), so the new backend counts only once it
  // is cleared. Both changes come before the rebuild that reads them.
  if (modelOverride_.get()) modelOverride_.set(std::nullopt);
  configureCorrector();
}

asio::awaitable<void> AppModel::stopLoadsOf(LocalModel model) {
  // Keeps the model alive across the waits below, which use its members.
  const auto self = shared_from_this();
  std::vector<platform::Task<void>> ending;
  if (const auto fetcher = fetchers_.find(model); fetcher != fetchers_.end()) {
    auto corrector = fetcher->second.corrector;
    // The task is copied out before its Fetcher is erased, so that the end of the fetch can still
    // be awaited.
    ending.push_back(fetcher->second.task);
    fetchers_.erase(fetcher);
    downloads_.update([&](auto& downloads) { downloads.erase(model); });
    platform::spawn(services_.mainExecutor, cancelling(std::move(corrector)));
  }
  if (auto router = std::dynamic_pointer_cast<RoutingCorrector>(engine_->corrector().get())) {
    auto stopping = [](std::shared_ptr<RoutingCorrector> router) -> asio::awaitable<void> {
      co_await router->stopLocalLoading();
    };
    ending.push_back(platform::spawn(services_.mainExecutor, stopping(std::move(router))));
  }
  // Replaced routers may still hold or load the files, so their releases are awaited too. They are
  // copied into a local list because a rebuild during a wait changes `releases_` and would
  // invalidate an iteration over it.
  ending.insert(ending.end(), releases_.begin(), releases_.end());
  for (const auto& task : ending) co_await task.value();
}

std::vector<std::filesystem::path> AppModel::filesOf(LocalModel model) const {
  std::vector<std::filesystem::path> files{cacheFolder(model)};
  // The loader names what it derived from the folder. These go after the folder, because
  // removeModel() treats the first entry as the one whose move must succeed.
  for (auto& derived : services_.localModels.loader.derivedFiles(cacheFolder(model))) files.push_back(std::move(derived));
  return files;
}

asio::awaitable<std::expected<void, std::string>> AppModel::removeModel(LocalModel model) {
  const auto self = shared_from_this();
  // Must finish before any file is moved, or a running load could write into the folder while it
  // goes to the Trash.
  co_await stopLoadsOf(model);

  const auto files = filesOf(model);
  // A refusal returns before the override and the settings are touched, so they still name a model
  // whose folder is in place.
  if (const auto moved = services_.moveToTrash(files.front()); !moved) co_return std::unexpected(moved.error());
  // What the loader made of the files is worth nothing without them; one
  // that stays behind is said, never deleted unasked.
  std::optional<std::string> leftBehind;
  // Starts at 1, since the folder at 0 has been moved. A failure here does not stop the loop; each
  // one is logged and the first is kept for the result.
  for (std::size_t i = 1; i < files.size(); ++i) {
    if (const auto moved = services_.moveToTrash(files[i]); !moved) {
      platform::Logger::app().error("Could not move {} to the Trash: {}", files[i].string(), moved.error());
      if (!leftBehind) leftBehind = moved.error();
    }
  }

  const auto removed = ModelChoice::local(model);
  if (modelOverride_.get() == removed) modelOverride_.set(std::nullopt);
  // Edited as a copy and stored only if some language really used the model, so an unrelated
  // removal does not write the settings.
  auto languages = preferences_.languageSettings().get();
  for (auto& [language, settings] : languages)
    if (settings.model == removed) settings.model.reset();
  if (languages != preferences_.languageSettings().get()) preferences_.setLanguageSettings(std::move(languages));
  // An override of the removed model is gone by now, so only the settings can still choose it.
  if (modelChoice() == removed) preferences_.setBackend(CorrectorBackend::appleOnDevice);
  // Comes after the override, the language settings and the backend are cleaned, so that the new
  // router is not built on the removed model as its choice.
  configureCorrector();
  platform::Logger::app().info("Removed {}", displayName(model));
  // The removal is complete by now; the error only tells the caller that a derived file stayed
  // behind.
  if (leftBehind) co_return std::unexpected(*leftBehind);
  co_return std::expected<void, std::string>{};
}

}  // namespace quellmar
