/*
 * Checks how a router picks between an on-device corrector and a local-model corrector from the
 * language settings and a default choice, and what follows for deadlines, reported model names and
 * the local corrector's lifetime. A scripted model answers on the device side and the gated fake
 * loader on the local side. The router gets a factory for its local corrector, and the factory
 * counts its calls in localsMade, which tells a reused corrector from a new one.
 */
#include "pipeline/RoutingCorrector.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "LocalModelTestRuntime.h"
#include "platform/systemmodel/fake/ScriptedOnDeviceModel.h"
#include "platform/text/Utf.h"

namespace quellmar {
namespace {

using namespace std::chrono_literals;
using platform::testing::runReady;
using platform::testing::runUntilFinished;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The tests also use these sentences as the models' replies, so a chunk gets its own text back and
// yields no edits.
const std::u16string german = u"Das ist ein kurzer Satz über das Wetter in Berlin am heutigen Tag.";
const std::u16string english = u"This is a short sentence about the weather in London on this day.";

const auto apple = ModelChoice::appleOnDevice();
const auto gemma = ModelChoice::local(LocalModel::gemma4_e2b);
const auto qwen = ModelChoice::local(LocalModel::qwen35_2b);

// With no model given, the language falls back to the router's default choice.
LanguageSettings enabledWith(std::optional<ModelChoice> model) { return {true, model, {}}; }

// A router over a scripted on-device model and local models on the fake
// runtime and the loopback hub.
class RoutingCorrectorTest : public ::testing::Test, protected LocalModelTestRuntime {
 protected:
  RoutingCorrectorTest() { hub.addFile("model.safetensors", {weights(1024), true}); }

  // The body runs before any member is destroyed, so the loop and the loader can still serve the
  // release. Where a test made several routers, only the last one is released here.
  ~RoutingCorrectorTest() override {
    if (router) {
      auto release = start(router->releaseLocal());
      runUntilFinished(io, release);
    }
  }

  std::shared_ptr<RoutingCorrector> make(ModelChoice defaultChoice) {
    const LanguageDetector detector{{CorrectionLanguage::english, CorrectionLanguage::german}};
    auto onDevice = FoundationModelsCorrector::create(pool, clock, model, detector, false);
    return RoutingCorrector::create(pool, clock, defaultChoice, detector, false, std::move(onDevice),
                                    [this, detector] {
                                      // The count belongs to the fixture, not to a router, so it
                                      // keeps rising across releases.
                                      ++localsMade;
                                      // Gemma is only the corrector's starting model; a language
                                      // that names another one has it loaded through the same
                                      // corrector.
                                      return LocalModelCorrector::create(runtime(), LocalModel::gemma4_e2b, detector,
                                                                         [](LocalModel, std::optional<double>) {},
                                                                         false);
                                    });
  }

  std::vector<std::string> answeringModels() {
    auto names = start(router->answeringModels());
    return finish(names);
  }

  platform::WorkPool pool{io.get_executor(), 1};
  std::shared_ptr<platform::ScriptedOnDeviceModel> model = std::make_shared<platform::ScriptedOnDeviceModel>(clock);
  int localsMade = 0;
  // Declared last and so destroyed first, since its factory refers back to the fixture.
  std::shared_ptr<RoutingCorrector> router;
};

TEST_F(RoutingCorrectorTest, ARunHasADeadlineOnlyWhenEveryRouteIsOnDevice) {
  struct Case {
    ModelChoice defaultChoice;
    LanguageSettingsMap languages;
    bool hasDeadline;
  };
  // The default choice counts as a route of its own: with Gemma as default there is no deadline
  // even when the one listed language is on the device.
  const Case cases[] = {
      {apple, {}, true},
      {apple, {{CorrectionLanguage::english, enabledWith(std::nullopt)}, {CorrectionLanguage::german, enabledWith(apple)}}, true},
      // A switched-off language counts too.
      {apple, {{CorrectionLanguage::english, enabledWith(std::nullopt)}, {CorrectionLanguage::french, {false, gemma, {}}}}, false},
      {gemma, {{CorrectionLanguage::english, enabledWith(apple)}}, false},
      {gemma, {}, false},
  };
  // Moves the clock off its start, so that the expiry must be 20 seconds from now and not from the
  // clock's origin.
  clock.advance(90s);
  for (const auto& [defaultChoice, languages, hasDeadline] : cases) {
    router = make(defaultChoice);
    const auto deadline = router->deadline(languages);
    ASSERT_EQ(deadline.has_value(), hasDeadline) << languages.size();
    if (deadline) {
      EXPECT_EQ(deadline->expiry(), clock.now() + 20s);
    }
  }

  // Each language gives one choice, with repeats kept: English takes the default, German gives
  // Qwen although it is switched off, and Dutch names the on-device model itself.
  router = make(apple);
  EXPECT_THAT(router->choices({{CorrectionLanguage::english, enabledWith(std::nullopt)},
                               {CorrectionLanguage::german, {false, qwen, {}}},
                               {CorrectionLanguage::dutch, enabledWith(apple)}}),
              ElementsAre(apple, qwen, apple));
}

TEST_F(RoutingCorrectorTest, AnsweringModelsAreNamedInTheOrderFirstAsked) {
  const LanguageSettingsMap languages{{CorrectionLanguage::english, enabledWith(std::nullopt)},
                                      {CorrectionLanguage::german, enabledWith(gemma)}};
  answerWith([](const auto&) { return text::toUtf8(german); });
  struct Case {
    std::u16string text;
    std::vector<std::string> names;
  };
  // The same two sentences in both orders, so a fixed order of names could not pass both cases.
  for (const auto& [text, names] : {Case{german + u"\n" + english, {"Gemma 4 E2B", "On-device"}},
                                    Case{english + u"\n" + german, {"On-device", "Gemma 4 E2B"}}}) {
    router = make(apple);
    model->replyWith(english);
    auto run = start(router->correct(text, languages));
    EXPECT_THAT(finish(run), IsEmpty());
    EXPECT_EQ(answeringModels(), names);
    auto outcome = start(router->outcome());
    EXPECT_EQ(finish(outcome).languages.size(), 2u);
  }

  // Nothing asked: nothing named, and the last run's names are gone.
  auto skipped = start(router->correct(u"12 345 -- 678", languages));
  finish(skipped);
  EXPECT_THAT(answeringModels(), IsEmpty());
}

TEST_F(RoutingCorrectorTest, TheLocalCorrectorIsMadeOnceReusedAndRemadeAfterARelease) {
  const LanguageSettingsMap languages{{CorrectionLanguage::german, enabledWith(qwen)}};
  answerWith([](const auto&) { return text::toUtf8(german); });
  router = make(gemma);
  // The gate closes before either operation starts, so that neither load can finish before the
  // other has begun.
  loader.holdLoads();

  // A preload and a chunk need the local corrector at the same moment.
  auto preload = platform::spawn(io.get_executor(), router->preload(LocalModel::gemma4_e2b));
  // Both are spawned before the loop turns; start() would run the preload ahead of the correction.
  auto run = platform::spawn(io.get_executor(), router->correct(german, languages));
  runReady(io);
  // Blocks this thread until both loads stand at the gate. There is no timeout, so if one load
  // waited for the other to finish, the test would hang here.
  loader.waitUntilStarted(2);
  loader.admit(2);
  EXPECT_EQ(platform::testing::valueOf(io, preload), LocalModelCorrector::LoadOutcome::loaded);
  finish(run);
  EXPECT_EQ(localsMade, 1);
  // The chunk's language names its own model; the one local corrector loads both.
  auto loaded = loader.loadedRepositories();
  // The two loads may complete in either order. Sorting puts "Qwen" before "gemma" because
  // capitals come first.
  std::sort(loaded.begin(), loaded.end());
  EXPECT_EQ(loaded, (std::vector<std::string>{"mlx-community/Qwen3.5-2B-4bit", "mlx-community/gemma-4-e2b-it-4bit"}));

  auto again = start(router->correct(german, languages));
  finish(again);
  EXPECT_EQ(localsMade, 1);
  EXPECT_EQ(loader.completedLoads(), 2u) << "a loaded model is used again";

  auto release = start(router->releaseLocal());
  runUntilFinished(io, release);
  // The release itself makes no new corrector; the next correction does.
  EXPECT_EQ(localsMade, 1);
  // The gate counts loads over the whole test. The third load holds ticket 2, which passes only
  // once the limit is above 2.
  loader.admit(3);
  auto afterRelease = start(router->correct(german, languages));
  finish(afterRelease);
  EXPECT_EQ(localsMade, 2);
  EXPECT_EQ(loader.completedLoads(), 3u);
}

TEST_F(RoutingCorrectorTest, CancellingLocalLoadingKeepsTheLocalCorrectorAndWhatItLoaded) {
  const LanguageSettingsMap languages{{CorrectionLanguage::german, enabledWith(gemma)}};
  answerWith([](const auto&) { return text::toUtf8(german); });
  router = make(gemma);

  // Without a local corrector there is nothing to stop, and none is made.
  auto idle = start(router->cancelLocalLoading());
  runUntilFinished(io, idle);
  EXPECT_EQ(localsMade, 0);
  EXPECT_THAT(messages(), IsEmpty());

  auto preload = start(router->preload(LocalModel::gemma4_e2b));
  runUntilFinished(io, preload);
  // The preload has already ended, so the cancel must leave the loaded model in place for the
  // correction that follows.
  auto cancel = start(router->cancelLocalLoading());
  runUntilFinished(io, cancel);
  auto run = start(router->correct(german, languages));
  finish(run);
  EXPECT_EQ(localsMade, 1);
  // One load serves both the preload and the correction, so the cancel did not cost a reload.
  EXPECT_EQ(loader.completedLoads(), 1u);
  // The line is logged although the load had finished before the cancel came.
  EXPECT_THAT(messages(), ::testing::Contains("Cancelled loading Gemma 4 E2B"));
}

}  // namespace
}  // namespace quellmar
