/*
 * Drives LocalModelCorrector through loading, cancelling and correcting on a fake hub, loader and
 * clock. A test sets what the hub serves, starts the corrector's coroutines as tasks, and holds or
 * admits loads and advances the clock to fix the order of events. It then judges by what the tasks
 * return or throw, by the log lines in order, and by the progress reports, in which no fraction
 * means that the load is over.
 */
#include "pipeline/LocalModelCorrector.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "LocalModelTestRuntime.h"
#include "pipeline/CorrectionPrompts.h"
#include "pipeline/LocalModelUnavailable.h"
#include "platform/concurrency/Cancelled.h"
#include "platform/hub/HubError.h"
#include "platform/llm/ModelRuntimeError.h"
#include "platform/text/Utf.h"

namespace quellmar {
namespace {

using namespace std::chrono_literals;
using platform::FakeHub;
using platform::LogLevel;
using platform::testing::runReady;
using platform::testing::runUntilFinished;
using ::testing::ElementsAre;
using ::testing::Optional;

// As a base class, the runtime with its fakes is built before the members below and destroyed
// after them.
class LocalModelCorrectorTest : public ::testing::Test, protected LocalModelTestRuntime {
 protected:
  ~LocalModelCorrectorTest() override {
    // Loads still running (a stalled download) end before the hub does.
    if (corrector) {
      auto unload = platform::spawn(io.get_executor(), corrector->unloadAll());
      runUntilFinished(io, unload);
    }
  }

  // The callback writes into this fixture, so the corrector must not report once the fixture is
  // gone. The detector knows English alone.
  std::shared_ptr<LocalModelCorrector> make(LocalModel model) {
    return LocalModelCorrector::create(runtime(), model, LanguageDetector{{CorrectionLanguage::english}},
                                       [this](LocalModel reported, std::optional<double> fraction) {
                                         reportsOf[reported].push_back(fraction);
                                       },
                                       false);
  }

  // Counts exact matches only, so a line that merely contains `message` does not count.
  std::size_t count(const std::string& message) const {
    const auto all = messages();
    return std::count(all.begin(), all.end(), message);
  }

  // Counts the requests for a model's listing, not those for its files, so it tells how many
  // downloads were begun.
  std::size_t listings() const {
    const auto requests = hub.requests();
    return std::count_if(requests.begin(), requests.end(),
                         [](const FakeHub::Request& r) { return r.path.starts_with("/api/models/"); });
  }

  // Keeps the reports of each model in the order they came. `reports` below refers to an element
  // of this map, so the map has to be declared first; std::map leaves its elements in place when
  // others are added, so the reference stays good.
  std::map<LocalModel, std::vector<std::optional<double>>> reportsOf;
  // Gemma's: the model most tests load.
  std::vector<std::optional<double>>& reports = reportsOf[LocalModel::gemma4_e2b];
  // Declared after the reports its callback writes to, and so released before them.
  std::shared_ptr<LocalModelCorrector> corrector;
};

TEST_F(LocalModelCorrectorTest, CallersOfOneLoadShareOneDownloadAndTheLoadedModelStays) {
  hub.addFile("model.safetensors", {weights(64 * 1024), true});
  corrector = make(LocalModel::gemma4_e2b);
  // Keeps the first load unfinished, so that the second caller surely arrives while it runs.
  loader.holdLoads();

  auto first = start(corrector->container(LocalModel::gemma4_e2b));
  loader.waitUntilStarted(1);
  auto second = start(corrector->container(LocalModel::gemma4_e2b));
  loader.admit(1);
  runUntilFinished(io, first);
  runUntilFinished(io, second);

  const auto container = finish(first);
  ASSERT_TRUE(container);
  // The same pointer: both callers share one container, not two equal ones.
  EXPECT_EQ(finish(second), container);
  EXPECT_EQ(loader.started(), 1);
  EXPECT_EQ(listings(), 1u);
  EXPECT_THAT(messages(), ElementsAre("Loading Gemma 4 E2B", "Loaded Gemma 4 E2B"));
  // 0 when the download starts, none when the load ends; the clock never
  // reached the poller's next look.
  EXPECT_THAT(reports, ElementsAre(Optional(0.0), std::nullopt));
  EXPECT_TRUE(isDownloaded(LocalModel::gemma4_e2b));

  // Loaded: no second load.
  auto again = start(corrector->container(LocalModel::gemma4_e2b));
  EXPECT_EQ(finish(again), container);
  EXPECT_EQ(loader.started(), 1);

  // Unloaded but on disk: a new load, with nothing downloaded or reported.
  finish(start(corrector->unloadAll()));
  // Loads are still held, so the reload is admitted before it starts.
  loader.admit(2);
  auto reload = start(corrector->container(LocalModel::gemma4_e2b));
  runUntilFinished(io, reload);
  // `container` still keeps the first model alive, so the new one cannot have the same address by
  // chance.
  EXPECT_NE(finish(reload), container);
  EXPECT_EQ(loader.completedLoads(), 2u);
  EXPECT_EQ(count("Loading Gemma 4 E2B"), 2u);
  // Still the two reports of the first load.
  EXPECT_EQ(reports.size(), 2u);
}

TEST_F(LocalModelCorrectorTest, CancellingADownloadStopsItAndEndsTheReportsWithNone) {
  const auto large = weights(2'000'000);
  // The hub stops sending after the start, so the download is certain to be under way when it is
  // cancelled.
  hub.addFile("model.safetensors", {large, true, FakeHub::Serving::stallAfterStart});
  corrector = make(LocalModel::qwen35_2b);

  auto preload = start(corrector->preload(LocalModel::gemma4_e2b));
  hub.waitUntilStalled();
  ASSERT_EQ(clock.sleeperCount(), 1u) << "the poller waits for its next look";
  // The poller looks every 0.4 s and passes the download's fraction on.
  const auto before = reports.size();
  // One millisecond short of the interval nothing may be reported; the millisecond after it brings
  // exactly one report.
  clock.advance(399ms);
  runReady(io);
  EXPECT_EQ(reports.size(), before);
  clock.advance(1ms);
  runReady(io);
  ASSERT_EQ(reports.size(), before + 1);
  EXPECT_THAT(reports.back(), Optional(::testing::Lt(1.0)));

  finish(start(corrector->cancelLoading()));
  // A cancelled preload returns an outcome, whereas waiting for a cancelled container() throws.
  EXPECT_EQ(finish(preload), LocalModelCorrector::LoadOutcome::cancelled);

  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.front(), 0.0);
  EXPECT_EQ(reports.back(), std::nullopt);
  // Cancelling and the end of the load must not both report the end.
  EXPECT_EQ(std::count(reports.begin(), reports.end(), std::nullopt), 1);
  // The line names the corrector's own model, whatever was loading.
  EXPECT_THAT(messages(), ElementsAre("Loading Gemma 4 E2B", "Cancelled loading Qwen3.5 2B"));
  // A partly fetched file must not count as a downloaded model.
  EXPECT_FALSE(isDownloaded(LocalModel::gemma4_e2b));
  EXPECT_EQ(loader.completedLoads(), 0u);
}

TEST_F(LocalModelCorrectorTest, ALoadThatEndsAfterCancellingIsDiscardedButJoinedCallersGetIt) {
  hub.addFile("model.safetensors", {weights(1024), true});
  corrector = make(LocalModel::qwen35_2b);
  loader.holdLoads();
  // Makes the loader carry on when asked to stop, so that the cancelled load still ends with a
  // model.
  loader.ignoreStop();

  auto starter = start(corrector->container(LocalModel::gemma4_e2b));
  loader.waitUntilStarted(1);
  auto joiner = start(corrector->container(LocalModel::gemma4_e2b));
  finish(start(corrector->cancelLoading()));
  // Nothing is loading any more, so the next caller starts a load of its own.
  auto newer = start(corrector->container(LocalModel::gemma4_e2b));
  loader.waitUntilStarted(2);

  // Only the first load may end here; the newer one must still be running when the old result
  // arrives.
  loader.admit(1);
  runUntilFinished(io, starter);
  runUntilFinished(io, joiner);
  const auto joined = finish(joiner);
  ASSERT_TRUE(joined);
  // One load, two results: the caller that started it is told of the cancelling, while the one
  // that joined gets the model.
  EXPECT_THROW(finish(starter), platform::Cancelled);

  // The newer load keeps its place: a later caller joins it.
  auto later = start(corrector->container(LocalModel::gemma4_e2b));
  // The end of the old load must not clear the newer one's entry; if it did, this caller would
  // start a third.
  EXPECT_EQ(loader.started(), 2);
  loader.admit(2);
  runUntilFinished(io, newer);
  runUntilFinished(io, later);
  const auto kept = finish(newer);
  ASSERT_TRUE(kept);
  EXPECT_NE(kept, joined);
  EXPECT_EQ(finish(later), kept);
  // The first model is logged as discarded although a joined caller received it: the corrector
  // itself does not keep it.
  EXPECT_THAT(messages(), ElementsAre("Loading Gemma 4 E2B", "Cancelled loading Qwen3.5 2B", "Loading Gemma 4 E2B",
                                      "Discarded Gemma 4 E2B, no longer wanted", "Loaded Gemma 4 E2B"));
}

TEST_F(LocalModelCorrectorTest, ACancelledWaiterCancelsTheLoadForEveryWaiter) {
  hub.addFile("model.safetensors", {weights(1024), true});
  corrector = make(LocalModel::gemma4_e2b);
  loader.holdLoads();

  auto starter = start(corrector->container(LocalModel::gemma4_e2b));
  loader.waitUntilStarted(1);
  auto joiner = start(corrector->container(LocalModel::gemma4_e2b));
  joiner.cancel();
  // Lets the cancelling reach the load before it is admitted; otherwise the load could finish
  // first.
  runReady(io);
  loader.admit(1);

  EXPECT_THROW(finish(starter), platform::Cancelled);
  EXPECT_THROW(finish(joiner), platform::Cancelled);
  EXPECT_EQ(loader.completedLoads(), 0u);
  // No line about cancelling here: that one appears in the tests that call cancelLoading.
  EXPECT_THAT(messages(), ElementsAre("Loading Gemma 4 E2B"));
  EXPECT_EQ(reports.back(), std::nullopt);
}

TEST_F(LocalModelCorrectorTest, AFailedLoadIsLoggedAndTheNextRequestTriesAgain) {
  // The hub answers with success but with a body that is no listing, so the failure lies in
  // reading it and not in reaching the hub.
  hub.answerListing(200, "not a listing");
  corrector = make(LocalModel::gemma4_e2b);

  // A failed preload does not throw, so the loop reaches its second attempt. That attempt has to
  // begin a load of its own and not return the first one's failure.
  for (int attempt = 0; attempt < 2; ++attempt) finish(start(corrector->preload(LocalModel::gemma4_e2b)));

  const auto records = logs.records();
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].message, "Loading Gemma 4 E2B");
  EXPECT_EQ(records[1].level, LogLevel::error);
  EXPECT_THAT(records[1].message, ::testing::StartsWith("Could not load Gemma 4 E2B: invalidListing"));
  EXPECT_EQ(records[2].message, "Loading Gemma 4 E2B");
  EXPECT_EQ(records[3].message, records[1].message);
  // Each attempt starts again from 0 and ends with none, so a failure leaves no progress standing.
  EXPECT_THAT(reports, ElementsAre(Optional(0.0), std::nullopt, Optional(0.0), std::nullopt));
}

TEST_F(LocalModelCorrectorTest, EachChunkGetsAFreshSessionWithTheFixedRequest) {
  hub.addFile("model.safetensors", {weights(1024), true});
  corrector = make(LocalModel::gemma4_e2b);
  answerWith([](const auto&) { return std::string("Hello, world."); });
  // The expected user message is put together from the same prompt function the corrector's text
  // is built on, plus the fixed closing request.
  const std::u16string request = prompt(CorrectionLanguage::english, u"helo world", false) +
                                 u"\n\nReply with the corrected text only, on a single line, with no explanation.";
  struct Case {
    LocalModel model;
    bool startsText;
    std::u16string prompt;
  };
  // Only Qwen's request ends with the " /no_think" switch. The corrector's own model is Gemma in
  // both cases, so the model passed with the chunk is the one that decides.
  for (const auto& [model, startsText, expectedPrompt] :
       {Case{LocalModel::qwen35_2b, true, request + u" /no_think"}, Case{LocalModel::gemma4_e2b, false, request}}) {
    auto chunk = start(corrector->correctChunk(u"helo world", CorrectionLanguage::english, startsText, model));
    EXPECT_EQ(finish(chunk), u"Hello, world.");

    // The second chunk's conversation must hold its own two messages alone, with nothing left from
    // the first.
    const auto seen = requests().back();
    EXPECT_THAT(seen.conversation,
                ElementsAre(platform::ChatMessage{"system", text::toUtf8(instructions(CorrectionLanguage::english,
                                                                                      startsText))},
                            platform::ChatMessage{"user", text::toUtf8(expectedPrompt)}));
    const auto& parameters = seen.parameters;
    // Temperature 0 means greedy decoding, and the next three values leave the sampling filters
    // off, so a chunk gets the same answer each time. The rest pins the defaults, where a change
    // would otherwise go unnoticed.
    EXPECT_EQ(parameters.temperature, 0);
    EXPECT_EQ(parameters.topP, 1);
    EXPECT_EQ(parameters.topK, 0);
    EXPECT_EQ(parameters.minP, 0);
    EXPECT_EQ(parameters.seed, std::nullopt);
    EXPECT_EQ(parameters.maxTokens, std::nullopt);
    EXPECT_EQ(parameters.repetitionPenalty, std::nullopt);
    EXPECT_EQ(parameters.presencePenalty, std::nullopt);
    EXPECT_EQ(parameters.frequencyPenalty, std::nullopt);
    EXPECT_EQ(parameters.maxKVSize, std::nullopt);
    EXPECT_EQ(parameters.kvBits, std::nullopt);
    EXPECT_EQ(parameters.kvGroupSize, 64);
    EXPECT_EQ(parameters.prefillStepSize, 512);
  }
  // Listed in the order the chunks asked for them, one load for each.
  EXPECT_EQ(loader.loadedRepositories(),
            (std::vector<std::string>{"mlx-community/Qwen3.5-2B-4bit", "mlx-community/gemma-4-e2b-it-4bit"}));
}

TEST_F(LocalModelCorrectorTest, WhatCannotBeUsedLeavesTheChunkAlone) {
  hub.addFile("model.safetensors", {weights(1024), true});
  corrector = make(LocalModel::gemma4_e2b);
  struct Case {
    Reply reply;
    std::string line;
  };
  const Case cases[] = {
      {[](const auto&) { return std::string("123, 456 !"); }, "Model returned nothing usable"},
      {[](const auto&) -> std::string {
         // A failure while generating concerns this chunk alone: it is logged and the chunk comes
         // back as none, like the reply without a single letter above. A model that cannot be
         // loaded throws instead, as the next test shows.
         throw platform::ModelRuntimeError(platform::ModelRuntimeErrorKind::generationFailed, "decode");
       },
       "Local model failed a chunk: generationFailed: decode"},
  };
  for (const auto& [reply, line] : cases) {
    answerWith(reply);
    auto chunk = start(corrector->correctChunk(u"1 2 3 go", CorrectionLanguage::english, true, LocalModel::gemma4_e2b));
    EXPECT_EQ(finish(chunk), std::nullopt) << line;
    EXPECT_EQ(messages().back(), line);
  }
}

// A chunk whose model cannot be had ends the run, which says which model
// and why: a run that only says "would not answer" leaves the user guessing.
TEST_F(LocalModelCorrectorTest, AChunkWhoseModelCannotBeHadEndsTheRunSayingWhy) {
  // Expects the task to throw, and checks the model, the kind of failure and the message shown to
  // the user.
  const auto expectUnavailable = [&](LocalModel model, ModelLoadFailure failure, const char* message) {
    auto chunk = start(corrector->correctChunk(u"helo", CorrectionLanguage::english, true, model));
    try {
      finish(chunk);
      ADD_FAILURE() << message << ": the chunk came back";
    } catch (const LocalModelUnavailable& error) {
      EXPECT_EQ(error.model(), model) << message;
      EXPECT_EQ(error.failure(), failure) << message;
      EXPECT_EQ(error.message(), message);
    }
  };
  // Gemma's weights are on disk, and the runtime refuses them.
  hub.addFile("model.safetensors", {weights(1024), true});
  // An ordinary loader puts the weights on disk first. Without this step the refusal below would
  // come after a download and would not show that the files were already there.
  auto fetch = start(make(LocalModel::gemma4_e2b)->preload(LocalModel::gemma4_e2b));
  ASSERT_EQ(finish(fetch), LocalModelCorrector::LoadOutcome::loaded);
  RefusingLoader refusing;
  corrector = LocalModelCorrector::create(runtime(refusing, tokenizers), LocalModel::gemma4_e2b,
                                          LanguageDetector{{CorrectionLanguage::english}},
                                          [](LocalModel, std::optional<double>) {}, false);
  expectUnavailable(LocalModel::gemma4_e2b, ModelLoadFailure::load, "Gemma 4 E2B is on disk but would not load.");

  // Qwen's never arrive.
  corrector = make(LocalModel::gemma4_e2b);
  // A server error counts as a hub that could not be reached, while a 404 is an answer and counts
  // as a failed download. The corrector's own model is Gemma, so the error has to name the model
  // asked for.
  const struct {
    int listing;
    ModelLoadFailure failure;
    const char* message;
  } cases[] = {
      {500, ModelLoadFailure::hubUnreachable, "Qwen3.5 2B is not downloaded: the model hub could not be reached."},
      {404, ModelLoadFailure::download, "Qwen3.5 2B is not downloaded: its download failed."},
  };
  for (const auto& test : cases) {
    hub.answerListing(test.listing, "");
    expectUnavailable(LocalModel::qwen35_2b, test.failure, test.message);
  }
}

TEST_F(LocalModelCorrectorTest, CorrectsEachLanguageWithItsOwnLocalModelElseItsOwn) {
  hub.addFile("model.safetensors", {weights(1024), true});
  corrector = make(LocalModel::gemma4_e2b);
  // The reply differs from the text in one word, so the run must yield one edit that replaces just
  // "sentense".
  answerWith([](const auto&) { return std::string("This sentence has a typo."); });
  const std::u16string text = u"This sentense has a typo.";
  struct Case {
    std::optional<ModelChoice> model;
    std::string repository;
  };
  // The on-device choice names no local model, so the corrector falls back on its own, Gemma. A
  // local choice wins over it, and Qwen is loaded.
  for (const auto& [model, repository] :
       {Case{ModelChoice::appleOnDevice(), "mlx-community/gemma-4-e2b-it-4bit"},
        Case{ModelChoice::local(LocalModel::qwen35_2b), "mlx-community/Qwen3.5-2B-4bit"}}) {
    LanguageSettingsMap languages{{CorrectionLanguage::english, {true, model, defaultRules(CorrectionLanguage::english)}}};
    auto run = start(corrector->correct(text, languages));
    const auto edits = finish(run);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].replacement, u"sentence");
    EXPECT_EQ(loader.loadedRepositories().back(), repository);
    auto outcome = start(corrector->outcome());
    EXPECT_THAT(finish(outcome).languages, ElementsAre(CorrectionLanguage::english));
  }
}

TEST_F(LocalModelCorrectorTest, ALoadThatFailsEndsTheWholeRunAndKeepsTheLastOutcome) {
  // The hub's own error passes through correct() as it is, while correctChunk() turns it into
  // LocalModelUnavailable.
  hub.answerListing(500, "");
  corrector = make(LocalModel::gemma4_e2b);
  auto run = start(corrector->correct(u"This sentense has a typo.", {}));
  EXPECT_THROW(finish(run), platform::HubError);
  auto outcome = start(corrector->outcome());
  // No run has completed, so the outcome is still the empty one; the failed run must not have
  // replaced it.
  EXPECT_EQ(finish(outcome), CorrectionOutcome{});
}

}  // namespace
}  // namespace quellmar
