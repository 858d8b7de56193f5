/*
 * Tests how an AppModel builds its corrector: which model it loads, how downloads, loading and
 * failures are shown, and what a stop, a rebuild or a removal leaves behind. The bench supplies a
 * fake hub, loader, trash and defaults; a test prepares what the first load needs and then calls
 * make(), which does the first rebuild. waitUntil() runs until a state is reached, while settle()
 * gives late tasks their chance before a check that something did not happen. Held loads and
 * stalled transfers fix the order in which competing loads end.
 */
#include <atomic>
#include <cmath>
#include <stdexcept>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AppModelFixture.h"
#include "platform/concurrency/Cancelled.h"
#include "platform/hub/FakeHub.h"
#include "platform/llm/fake/FakeModelLoader.h"

namespace quellmar {
namespace {

using namespace std::chrono_literals;
using platform::FakeHub;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr auto qwen = LocalModel::qwen35_2b;
constexpr auto gemma = LocalModel::gemma4_e2b;

struct CorrectorSetUp : ::testing::Test, AppModelBench {
  // The settings' back end is the local `model`.
  void chooseLocal(LocalModel model) {
    // Both keys are needed: one says that the back end is local, the other names the model. The
    // tests call this before make(), so the first rebuild already uses the choice.
    defaults.set("correctorBackend", platform::DefaultsValue::string(std::string("local")));
    defaults.set("localModel", platform::DefaultsValue::string(std::string(rawValue(model))));
  }
  // A second call under the same file name changes how the hub serves it from then on, which the
  // resume test needs to let the next attempt through.
  void serveWeights(FakeHub::Serving serving = FakeHub::Serving::normally, int errorStatus = 500) {
    hub.addFile("model.safetensors", {weights(1'000'000), true, serving, std::nullopt, errorStatus});
  }
  std::size_t weightDownloads() const {
    const auto requests = hub.requests();
    // Counts transfers from the storage server alone; requests to other servers and other methods,
    // such as HEAD, are left out.
    return std::ranges::count_if(requests, [](const FakeHub::Request& r) { return r.server == "storage" && r.method == "GET"; });
  }
  const AppModel::Downloads& downloads() const { return model->downloads().get(); }
  const std::set<LocalModel>& loading() const { return model->loading().get(); }
  // Each rebuild writes one such line, so the list gives the rebuilds in order and back() is the
  // newest.
  std::vector<std::string> rebuilds() const { return linesStartingWith("Correcting with "); }
  // Stored settings with exactly `enabled` switched on.
  void storeEnabledLanguages(const LanguageSet& enabled) {
    platform::DefaultsValue::Dictionary stored;
    // Languages outside the set get an explicit false instead of no entry, so none is left to a
    // default.
    for (const auto language : allCases<CorrectionLanguage>()) {
      platform::DefaultsValue::Dictionary entry;
      entry.emplace("enabled", platform::DefaultsValue::boolean(enabled.contains(language)));
      stored.emplace(std::string(rawValue(language)), platform::DefaultsValue::dictionary(std::move(entry)));
    }
    defaults.set("languageSettings", platform::DefaultsValue::dictionary(std::move(stored)));
  }
  // Runs before the members are destroyed, while the loop and the fakes are still there to end the
  // tasks.
  void TearDown() override { windDown(); }
};

TEST_F(CorrectorSetUp, ALocalChoiceNotOnDiskIsDownloadedWithItsProgressShown) {
  chooseLocal(qwen);
  serveWeights(FakeHub::Serving::stallOnceUntilReleased);
  make();
  EXPECT_THAT(rebuilds(), ElementsAre("Correcting with Qwen3.5 2B, guardrail on"));
  EXPECT_THAT(loading(), ElementsAre(qwen));
  waitUntil([&] { return downloads().contains(qwen); }, "no download reported");
  EXPECT_EQ(downloads().at(qwen), 0.0);
  EXPECT_EQ(model->status().get().title(), u"Downloading model");

  waitUntil([&] { return hub.isStalled(); }, "the download never stalled");
  // With the transfer stalled the fraction comes to rest, so the label and the download can be
  // compared without one running ahead.
  waitUntil([&] { return downloads().contains(qwen) && downloads().at(qwen) > 0.001; }, "no fraction reported");
  EXPECT_EQ(model->status().get().percentLabel(), percentText(downloads().at(qwen)));

  hub.releaseStall();
  waitUntil([&] { return loading().empty(); }, "the load never ended");
  EXPECT_THAT(downloads(), IsEmpty());
  EXPECT_TRUE(isDownloaded(qwen));
  EXPECT_EQ(model->status().get().kind, AppStatus::Kind::ready);
}

// A failure must not look like a stop: the model says what went wrong
// until the next attempt, which resumes the download.
TEST_F(CorrectorSetUp, AFailedDownloadIsKeptUntilTheNextOneWhichResumes) {
  serveWeights(FakeHub::Serving::dropHalfwayOnce);
  make();
  model->startDownload(qwen);
  waitUntil([&] { return model->modelFailures().get().contains(qwen); }, "no failure reported");
  EXPECT_EQ(model->modelFailures().get().at(qwen), AppModel::ModelFailure::download);
  EXPECT_THAT(downloads(), IsEmpty());
  EXPECT_FALSE(isDownloaded(qwen));

  serveWeights();
  model->startDownload(qwen);
  EXPECT_THAT(model->modelFailures().get(), IsEmpty()) << "a new attempt forgets the failure";
  waitUntil([&] { return downloads().empty(); }, "the second download never ended");
  EXPECT_TRUE(isDownloaded(qwen));
  EXPECT_THAT(model->modelFailures().get(), IsEmpty());
  const auto requests = hub.requests();
  EXPECT_TRUE(std::ranges::any_of(requests, [](const FakeHub::Request& r) { return r.range.starts_with("bytes="); }))
      << "the second download takes up where the first one stopped";

  // A stop is no failure.
  std::filesystem::remove_all(cacheFolder(gemma));
  serveWeights(FakeHub::Serving::stallAfterStart);
  model->startDownload(gemma);
  waitUntil([&] { return hub.isStalled(); }, "the download never stalled");
  model->cancelDownload(gemma);
  // Gives the stopped load time to report its end; without this the check would pass before a
  // wrong failure could appear.
  settle();
  EXPECT_FALSE(model->modelFailures().get().contains(gemma));
}

TEST_F(CorrectorSetUp, AFailedDownloadSaysWhyWhereAPersonCanMendIt) {
  // A server error counts as a hub that cannot be reached, while a 404 stays a plain download
  // failure.
  const struct {
    int status;
    AppModel::ModelFailure failure;
  } cases[] = {
      {503, AppModel::ModelFailure::hubUnreachable},
      {500, AppModel::ModelFailure::hubUnreachable},
      {404, AppModel::ModelFailure::download},
  };
  make();
  for (const auto& c : cases) {
    serveWeights(FakeHub::Serving::errorStatus, c.status);
    // Starting again forgets the failure of the case before, so the wait below ends on the new one
    // and not on a leftover.
    model->startDownload(qwen);
    waitUntil([&] { return model->modelFailures().get().contains(qwen); }, "no failure reported");
    EXPECT_EQ(model->modelFailures().get().at(qwen), c.failure) << c.status;
  }
}

// The model in use that cannot be had is said under the tray icon; a
// download of the Models page's own shows on that page only.
TEST_F(CorrectorSetUp, TheModelInUseThatFailsToArriveIsSaid) {
  serveWeights(FakeHub::Serving::errorStatus, 503);
  make();
  // Gemma is not the model in use, so its failure is recorded but the engine's last message stays
  // empty.
  model->startDownload(gemma);
  waitUntil([&] { return model->modelFailures().get().contains(gemma); }, "no failure reported");
  EXPECT_EQ(model->engine().lastMessage().get(), std::nullopt);

  model->selectModelOverride(ModelChoice::local(qwen));
  waitUntil([&] { return model->modelFailures().get().contains(qwen); }, "no failure reported");
  EXPECT_EQ(model->engine().lastMessage().get(), u"Could not download Qwen3.5 2B: the model hub could not be reached.");
  EXPECT_EQ(count("The model in use failed: qwen35_2b, hubUnreachable"), 1u);
}

TEST_F(CorrectorSetUp, ALoadThatFailsWithTheWeightsOnDiskIsACouldNotLoad) {
  RefusingLoader refusing;
  otherLoader = &refusing;
  chooseLocal(qwen);
  serveWeights();
  make();
  waitUntil([&] { return loading().empty(); }, "the load never ended");
  ASSERT_TRUE(isDownloaded(qwen));
  EXPECT_EQ(model->modelFailures().get().at(qwen), AppModel::ModelFailure::load);
  // Rebuilds with the weights already on disk. The old failure must go at once, before the loop
  // runs, and the second refusal must bring it back.
  model->configureCorrector();
  EXPECT_FALSE(model->modelFailures().get().contains(qwen)) << "the next load forgets it";
  waitUntil([&] { return loading().empty(); }, "the second load never ended");
  EXPECT_EQ(model->modelFailures().get().at(qwen), AppModel::ModelFailure::load);
}

TEST_F(CorrectorSetUp, OnlyTheNewestRebuildsLoadEndsItsDownloadAndLoading) {
  chooseLocal(qwen);
  serveWeights();
  loader.holdLoads();
  make();
  waitUntil([&] { return loader.started() >= 1; }, "the load never started");
  // Replaces the router while its load is held, so two loads of the same model are under way and
  // only the newer one may clear the entries.
  model->configureCorrector();
  settle();
  waitUntil([&] { return loader.started() >= 2; }, "the newer load never started");
  loader.admit(1);  // the replaced router's load, cancelled, reports its end late
  settle();
  EXPECT_THAT(loading(), ElementsAre(qwen));
  EXPECT_THAT(downloads(), ElementsAre(std::pair{qwen, 0.0}));
  loader.admit(2);
  waitUntil([&] { return loading().empty(); }, "the newer load never ended");
  EXPECT_EQ(loader.completedLoads(), 1u);
}

// A replaced router's model is no longer coming, and must not look loading.
TEST_F(CorrectorSetUp, ARebuildOntoAnotherModelForgetsTheReplacedOnesLoading) {
  chooseLocal(qwen);
  serveWeights();
  loader.holdLoads();
  make();
  waitUntil([&] { return loader.started() >= 1; }, "the load never started");
  // The entries change with the call itself: no settle() comes before the checks, so a replaced
  // model must not linger until its load ends.
  model->selectModelOverride(ModelChoice::local(gemma));
  EXPECT_THAT(loading(), ElementsAre(gemma));
  model->selectModelOverride(ModelChoice::appleOnDevice());
  EXPECT_THAT(loading(), IsEmpty());
  // More admissions than the test has loads, so that the abandoned ones can end late and try to
  // bring their entries back.
  loader.admit(1 << 20);
  settle();
  EXPECT_THAT(loading(), IsEmpty());
}

TEST_F(CorrectorSetUp, TheOverrideRebuildsOnlyWhenItChanges) {
  make();
  // No override is set yet, so this call changes nothing; with the repeated gemma call, four calls
  // give two rebuilds on top of the one from make().
  model->selectModelOverride(std::nullopt);
  model->selectModelOverride(ModelChoice::local(gemma));
  model->selectModelOverride(ModelChoice::local(gemma));
  EXPECT_EQ(model->modelChoice(), ModelChoice::local(gemma));
  model->selectModelOverride(std::nullopt);
  EXPECT_THAT(rebuilds(), ElementsAre("Correcting with On-device, guardrail on",
                                      "Correcting with Gemma 4 E2B, guardrail on",
                                      "Correcting with On-device, guardrail on"));
}

// Rebuilds that replace a router while its model is still coming, then the
// end of the run: every router goes with the loop. An abandoned load's task
// and its awaiters once kept each other, and the replaced router, alive.
TEST(CorrectorRebuilds, LeaveNothingOfTheReplacedRoutersBehindOnceTheLoopIsGone) {
  std::vector<std::weak_ptr<Corrector>> routers;
  {
    // A local bench, not the fixture, so that it is destroyed before the weak pointers are
    // checked.
    AppModelBench bench;
    bench.make();
    for (const auto& choice : {std::optional(ModelChoice::local(gemma)), std::optional<ModelChoice>()}) {
      // Noted before each change: the two turns record the first router and the gemma one, and the
      // line after the loop the last, three in all.
      routers.push_back(bench.model->engine().corrector().get());
      bench.model->selectModelOverride(choice);
    }
    routers.push_back(bench.model->engine().corrector().get());
    bench.windDown();
  }
  for (std::size_t index = 0; index < routers.size(); ++index)
    EXPECT_TRUE(routers[index].expired()) << "router " << index << " is still alive";
}

TEST_F(CorrectorSetUp, ADownloadStartsOnceAndNotForAModelOnDisk) {
  serveWeights(FakeHub::Serving::stallOnceUntilReleased);
  make();
  model->startDownload(qwen);
  model->startDownload(qwen);
  waitUntil([&] { return loader.started() >= 1; }, "the load never started");
  // Gives a second load, if there were one, time to start and raise the count to 2.
  settle();
  EXPECT_EQ(loader.started(), 1);
  EXPECT_THAT(downloads(), ElementsAre(std::pair{qwen, 0.0}));
  hub.releaseStall();
  waitUntil([&] { return downloads().empty(); }, "the download never ended");
  EXPECT_TRUE(isDownloaded(qwen));

  model->startDownload(qwen);
  settle();
  EXPECT_EQ(loader.started(), 1);
  EXPECT_THAT(downloads(), IsEmpty());
}

TEST_F(CorrectorSetUp, AStoppedDownloadsLateReportLeavesTheNextOneAlone) {
  serveWeights();
  loader.holdLoads();
  make();
  model->startDownload(qwen);
  waitUntil([&] { return loader.started() >= 1; }, "the load never started");
  // The stop clears the entry although the load itself is still held; that load ends only after
  // the next one has made its own entry.
  model->cancelDownload(qwen);
  settle();
  EXPECT_THAT(downloads(), IsEmpty());
  model->startDownload(qwen);
  waitUntil([&] { return loader.started() >= 2; }, "the load never started");
  loader.admit(1);  // the stopped one ends now, and says so
  settle();
  // Both downloads are of qwen, so an end matched by model alone would take away the newer one's
  // entry.
  EXPECT_THAT(downloads(), ElementsAre(std::pair{qwen, 0.0}));
  loader.admit(2);
  waitUntil([&] { return downloads().empty(); }, "the second download never ended");
  EXPECT_EQ(loader.completedLoads(), 1u);
}

TEST_F(CorrectorSetUp, TwoDownloadsOfOneModelFetchItsWeightsOnce) {
  serveWeights(FakeHub::Serving::stallOnceUntilReleased);
  make();
  model->startDownload(qwen);
  waitUntil([&] { return hub.isStalled(); }, "the download never stalled");
  // The override loads the model the Models page is still fetching.
  model->selectModelOverride(ModelChoice::local(qwen));
  waitUntil([&] { return loader.started() >= 2; }, "the load never started");
  // Time for the second load to ask the hub; if it fetched the weights itself, weightDownloads()
  // would count 2.
  settle();
  hub.releaseStall();
  waitUntil([&] { return downloads().empty() && loading().empty(); }, "the downloads never ended");
  EXPECT_EQ(weightDownloads(), 1u);
  EXPECT_EQ(loader.completedLoads(), 2u);
  EXPECT_TRUE(isDownloaded(qwen));
}

// The current choice's model leads: the back end falls back.
TEST_F(CorrectorSetUp, StopDownloadingTheCurrentChoiceFallsBackToTheOnDeviceModel) {
  chooseLocal(qwen);
  serveWeights(FakeHub::Serving::stallOnceUntilReleased);
  make();
  // The stored back end and the override both name qwen, so the stop has to undo both.
  model->selectModelOverride(ModelChoice::local(qwen));
  waitUntil([&] { return downloads().contains(qwen); }, "no download reported");
  model->stopLeadingDownload();
  EXPECT_EQ(model->preferences().backend().get(), CorrectorBackend::appleOnDevice);
  EXPECT_EQ(model->modelOverride().get(), std::nullopt);
  EXPECT_EQ(rebuilds().back(), "Correcting with On-device, guardrail on");
  settle();
  EXPECT_THAT(downloads(), IsEmpty());
}

TEST_F(CorrectorSetUp, StopDownloadingAModelsPageDownloadKeepsTheChoice) {
  chooseLocal(gemma);
  serveWeights();
  // Both loads wait before their first byte, so that neither moves ahead.
  loader.holdLoads();
  make();
  waitUntil([&] { return loader.started() >= 1; }, "the choice's load never started");  // gemma, the choice
  model->startDownload(qwen);
  waitUntil([&] { return loader.started() >= 2; }, "the Models page's load never started");
  settle();
  ASSERT_THAT(downloads(), ElementsAre(std::pair{qwen, 0.0}, std::pair{gemma, 0.0}));
  // Qwen leads on a tie: it comes first.
  ASSERT_EQ(model->leadingDownload()->first, qwen);
  model->stopLeadingDownload();
  EXPECT_FALSE(downloads().contains(qwen));
  EXPECT_TRUE(downloads().contains(gemma));
  EXPECT_EQ(model->preferences().backend().get(), CorrectorBackend::local);
  loader.admit(1 << 20);
}

TEST_F(CorrectorSetUp, RemovingAModelDropsEveryUseOfIt) {
  make();
  auto languages = model->preferences().languageSettings().get();
  // Two languages and the override use qwen while French uses gemma, so the removal must clear
  // three uses and spare one.
  languages[CorrectionLanguage::english].model = ModelChoice::local(qwen);
  languages[CorrectionLanguage::german].model = ModelChoice::local(qwen);
  languages[CorrectionLanguage::french].model = ModelChoice::local(gemma);
  model->preferences().setLanguageSettings(languages);
  model->selectModelOverride(ModelChoice::local(qwen));
  // Puts a folder on disk for the trash to take without running a download.
  std::filesystem::create_directories(cacheFolder(qwen) / "snapshots");

  const auto removal = platform::spawn(io.get_executor(), model->removeModel(qwen));
  await(removal);
  EXPECT_TRUE(platform::testing::valueOf(io, removal));
  EXPECT_THAT(trash.moved, ElementsAre(cacheFolder(qwen)));
  EXPECT_FALSE(std::filesystem::exists(cacheFolder(qwen)));
  const auto after = model->preferences().languageSettings().get();
  EXPECT_EQ(after.at(CorrectionLanguage::english).model, std::nullopt);
  EXPECT_EQ(after.at(CorrectionLanguage::german).model, std::nullopt);
  EXPECT_EQ(after.at(CorrectionLanguage::french).model, ModelChoice::local(gemma));
  EXPECT_EQ(model->modelOverride().get(), std::nullopt);
  EXPECT_EQ(rebuilds().back(), "Correcting with On-device, guardrail on");
  EXPECT_EQ(count("Removed Qwen3.5 2B"), 1u);
}

TEST_F(CorrectorSetUp, AModelThatCannotGoToTheTrashStaysInUseButItsDownloadStops) {
  serveWeights(FakeHub::Serving::stallOnceUntilReleased);
  make();
  model->selectModelOverride(ModelChoice::local(gemma));
  model->startDownload(qwen);
  waitUntil([&] { return hub.isStalled(); }, "the download never stalled");
  trash.refusal = "no trash on this volume";
  const auto removal = platform::spawn(io.get_executor(), model->removeModel(qwen));
  await(removal);
  EXPECT_EQ(platform::testing::valueOf(io, removal), std::unexpected(std::string("no trash on this volume")));
  EXPECT_FALSE(downloads().contains(qwen));
  EXPECT_EQ(model->modelOverride().get(), ModelChoice::local(gemma));
  EXPECT_EQ(count("Removed Qwen3.5 2B"), 0u);
}

TEST_F(CorrectorSetUp, ARemovalWaitsForALoadThatWritesTheModel) {
  chooseLocal(qwen);
  serveWeights(FakeHub::Serving::stallOnceUntilReleased);
  loader.ignoreStop();  // a runtime that notices the stop too late
  make();
  waitUntil([&] { return hub.isStalled(); }, "the download never stalled");
  const auto removal = platform::spawn(io.get_executor(), model->removeModel(qwen));
  // The removal has to wait: a load that still writes could create the folder anew after it went
  // to the trash.
  settle();
  EXPECT_FALSE(removal.isFinished()) << "removed while the load still writes";
  EXPECT_THAT(trash.moved, IsEmpty());
  hub.releaseStall();
  await(removal);
  EXPECT_THAT(trash.moved, ElementsAre(cacheFolder(qwen)));
  // Time for a late write before the check that the folder has not come back.
  settle();
  EXPECT_FALSE(std::filesystem::exists(cacheFolder(qwen)));
  EXPECT_EQ(model->preferences().backend().get(), CorrectorBackend::appleOnDevice);
}

TEST_F(CorrectorSetUp, StoredSettingsWithoutALanguageStillDetectEnglish) {
  storeEnabledLanguages({});
  make();
  ASSERT_THAT(model->preferences().enabledLanguages(), IsEmpty());
  // With nothing enabled the on-device model is told English instead of an empty set.
  EXPECT_THAT(onDeviceLanguages, ElementsAre(LanguageSet{CorrectionLanguage::english}));
  auto languages = model->preferences().languageSettings().get();
  // Only this copy has English enabled, and it goes straight to correct(); the stored settings
  // still enable no language.
  languages[CorrectionLanguage::english].isEnabled = true;
  onDevice->replyWith(u"I saw the cat.");
  const auto router = model->engine().corrector().get();
  const auto edits = platform::spawn(io.get_executor(), router->correct(u"I saw teh cat.", languages));
  await(edits);
  EXPECT_EQ(onDevice->requests().size(), 1u) << "the chunk was refused unread";
}

TEST_F(CorrectorSetUp, TheOnDeviceModelLearnsTheEnabledLanguagesAtEveryRebuild) {
  using L = CorrectionLanguage;
  storeEnabledLanguages({L::german, L::dutch});
  make();
  EXPECT_THAT(onDeviceLanguages, ElementsAre(LanguageSet{L::german, L::dutch}));

  auto languages = model->preferences().languageSettings().get();
  languages[L::dutch].isEnabled = false;
  languages[L::french].isEnabled = true;
  // Each of the two changes rebuilds, so with the one from make() there are three entries. The
  // first change drops Dutch and adds French; the guardrail's repeats the same set.
  model->preferences().setLanguageSettings(languages);
  model->preferences().setGuardrailEnabled(false);
  EXPECT_THAT(onDeviceLanguages, ElementsAre(LanguageSet{L::german, L::dutch}, LanguageSet{L::german, L::french},
                                             LanguageSet{L::german, L::french}))
      << "told at the rebuild for the languages, and again at the guardrail's";
}

// A load that hands out a progress of whatever fraction the test sets and
// ends only when stopped.
class ReportingLoader final : public platform::ModelLoader {
 public:
  // Atomic because the test changes it while load() runs on another thread.
  std::atomic<double> fraction = 0;

  std::shared_ptr<const platform::ModelContainer> load(platform::Downloader&, const platform::TokenizerLoader&,
                                                       const platform::ModelConfiguration&, bool,
                                                       const platform::ProgressHandler& progress,
                                                       std::stop_token stop) override {
    // Reported once: the report reads fraction anew at every call, so the test can change it
    // without another progress call.
    progress(std::make_shared<Report>(*this));
    while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    throw platform::Cancelled();
  }

 private:
  struct Report final : platform::ProgressReport {
    explicit Report(const ReportingLoader& loader) : loader(loader) {}
    double fractionCompleted() const override { return loader.fraction; }
    const ReportingLoader& loader;
  };
};

TEST_F(CorrectorSetUp, FractionsOutsideZeroToOneAreClamped) {
  ReportingLoader reporting;
  otherLoader = &reporting;
  chooseLocal(qwen);
  make();
  // NaN needs a rule of its own, since it compares false with both bounds and a plain clamp would
  // let it through; it counts as 0. Of the others, 1.7 becomes 1, -0.5 becomes 0 and 0.25 stays.
  for (const auto& [reported, shown] : {std::pair{std::nan(""), 0.0}, {1.7, 1.0}, {-0.5, 0.0}, {0.25, 0.25}}) {
    reporting.fraction = reported;
    // The fraction is read again as the clock moves on, so each case needs its own step.
    clock.advance(400ms);
    settle();
    ASSERT_TRUE(downloads().contains(qwen)) << reported;
    EXPECT_EQ(downloads().at(qwen), shown) << reported;
  }
}

}  // namespace
}  // namespace quellmar
