/*
 * Runs an UpdateController through days of update checks without real waiting, using fakes for its
 * clock, defaults, log and updater. The fixture's make() builds the controller and keeps a pointer
 * to the fake updater, on which the tests count probes and through which they report versions.
 * advance() moves the wall clock and the test clock together and polls the io_context, so the
 * sleeps of the controller's loop end only there. The rules for the wait and for the configuration
 * are static and are checked without a loop.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <asio/io_context.hpp>
#include <nlohmann/json.hpp>

#include "app/UpdateController.h"
#include "platform/concurrency/fake/TestClock.h"
#include "platform/defaults/fake/InMemoryDefaults.h"
#include "platform/log/fake/LogCapture.h"
#include "platform/updates/fake/FakeUpdater.h"

namespace quellmar {
namespace {

using namespace std::chrono_literals;
using platform::DefaultsValue;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Date = UpdateController::Date;

const Date launch = std::chrono::sys_days{std::chrono::year{2026} / 3 / 14} + 9h;

class UpdateControllerTest : public ::testing::Test {
 protected:
  std::unique_ptr<UpdateController> make(std::string shortVersion = "1.0") {
    return std::make_unique<UpdateController>(UpdateEnvironment{
        .defaults = defaults,
        .clock = clock,
        .now = [this] { return wallClock; },
        .main = io.get_executor(),
        .shortVersion = std::move(shortVersion),
        .makeUpdater = [this](platform::UpdaterDelegate& delegate) -> std::unique_ptr<platform::Updater> {
          auto updater = std::make_unique<platform::FakeUpdater>(delegate);
          // The pointer is taken before ownership goes to the caller, and this-> is needed because
          // the local unique_ptr hides the member of the same name.
          this->updater = updater.get();
          return updater;
        },
    });
  }

  // Moves both clocks and lets the woken tasks run.
  void advance(platform::Clock::Duration by) {
    // The first poll lets tasks that are ready reach their sleep before time moves, or their wait
    // would count from the later time. A poll that runs out of work leaves the io_context stopped,
    // and a later poll would return at once without the restart.
    io.restart();
    io.poll();
    // The wall clock goes first, so a task woken by the advance reads the new time: the probe
    // after 20 s is stored as launch + 20s, not as launch.
    wallClock += std::chrono::duration_cast<std::chrono::microseconds>(by);
    clock.advance(by);
    io.restart();
    io.poll();
  }

  // Reads the log of changes instead of the current value, so that repeated writes show up in
  // their order. Each recorded write must hold a date, since the value is dereferenced here.
  std::vector<Date> storedProbeTimes() const {
    std::vector<Date> times;
    for (const auto& change : defaults.changes())
      if (change.key == "lastUpdateCheck") times.push_back(*change.value->as<Date>());
    return times;
  }

  asio::io_context io;
  platform::TestClock clock;
  Date wallClock = launch;
  platform::InMemoryDefaults defaults;
  // Owned by the controller, so it is valid only while that lives; a further make() points it at
  // the newer updater.
  platform::FakeUpdater* updater = nullptr;
};

TEST_F(UpdateControllerTest, StartsTheUpdaterAndProbesTwentySecondsAfterAFirstLaunchThenDaily) {
  const auto controller = make();
  EXPECT_EQ(updater->starts, 1);
  EXPECT_TRUE(controller->checksAutomatically().get());
  advance(19s);
  EXPECT_EQ(updater->probes, 0);
  advance(1s);
  EXPECT_EQ(updater->probes, 1);
  EXPECT_THAT(storedProbeTimes(), ElementsAre(launch + 20s));
  EXPECT_EQ(controller->lastCheck().get(), launch + 20s);
  // The day counts from the first probe: 20 s + 86399 s after launch is still one second short.
  advance(86399s);
  EXPECT_EQ(updater->probes, 1);
  advance(1s);
  EXPECT_EQ(updater->probes, 2);
  EXPECT_THAT(storedProbeTimes(), ElementsAre(launch + 20s, launch + 20s + 86400s));
}

TEST_F(UpdateControllerTest, WaitsOutTheRestOfTheDaySinceTheStoredProbe) {
  // Within a day of the last probe the rest of that day is left, so 23 hours ago gives 1 h; a full
  // day or more gives the 20 s of a first launch. A date ahead of now gives one whole day, however
  // far ahead it lies.
  const struct {
    const char* what;
    std::optional<Date> lastCheck;
    platform::Clock::Duration wait;
  } cases[] = {
      {"never probed", std::nullopt, 20s},
      {"23 hours ago", launch - 23h, 1h},
      {"a day ago to the second", launch - 86400s, 20s},
      {"two days ago", launch - 48h, 20s},
      {"half a second ago", launch - 500ms, 86400s - 500ms},
      // A clock set back or a bad stored date must not stop the checks.
      {"an hour from now", launch + 1h, 86400s},
      {"ten years from now", launch + std::chrono::years{10}, 86400s},
  };
  for (const auto& test : cases)
    EXPECT_EQ(UpdateController::waitBeforeProbe(test.lastCheck, launch), test.wait) << test.what;
}

TEST_F(UpdateControllerTest, AStoredProbeTimeDecidesTheFirstProbeAfterALaunch) {
  defaults.set("lastUpdateCheck", DefaultsValue::date(launch - 23h));
  const auto controller = make();
  advance(59min);
  EXPECT_EQ(updater->probes, 0);
  advance(1min);
  EXPECT_EQ(updater->probes, 1);
}

TEST_F(UpdateControllerTest, AProbeTimeFarAheadStillLeadsToAProbeWithinADay) {
  defaults.set("lastUpdateCheck", DefaultsValue::date(launch + std::chrono::years{30}));
  const auto controller = make();
  advance(86400s);
  EXPECT_EQ(updater->probes, 1);
}

TEST_F(UpdateControllerTest, UnreadableStoredValuesFallBackToOnAndNever) {
  defaults.set("checksForUpdates", DefaultsValue::string("no"));
  defaults.set("lastUpdateCheck", DefaultsValue::string("yesterday"));
  const auto controller = make();
  EXPECT_TRUE(controller->checksAutomatically().get());
  EXPECT_EQ(controller->lastCheck().get(), std::nullopt);
}

TEST_F(UpdateControllerTest, AnUpdateInProgressPostponesTheProbeByTwentySecondsAtATime) {
  const auto controller = make();
  updater->inProgress = true;
  // The probe falls due at 20, 40 and 60 s and is put off each time without storing a check time,
  // so the first one to go out is at 80 s.
  advance(20s);
  advance(20s);
  advance(20s);
  EXPECT_EQ(updater->probes, 0);
  EXPECT_THAT(storedProbeTimes(), IsEmpty());
  updater->inProgress = false;
  advance(20s);
  EXPECT_EQ(updater->probes, 1);
  EXPECT_THAT(storedProbeTimes(), ElementsAre(launch + 80s));
}

TEST_F(UpdateControllerTest, SwitchingChecksOffStopsTheProbesAndForgetsTheWaitingUpdate) {
  const auto controller = make();
  updater->reportFound("2.0");
  ASSERT_EQ(controller->availableUpdate().get(), "2.0");
  controller->setChecksAutomatically(false);
  EXPECT_EQ(controller->availableUpdate().get(), std::nullopt);
  EXPECT_EQ(defaults.values().at("checksForUpdates"), DefaultsValue::boolean(false));
  advance(48h);
  EXPECT_EQ(updater->probes, 0);
  controller->setChecksAutomatically(true);
  EXPECT_EQ(controller->availableUpdate().get(), std::nullopt) << "only the next report brings it back";
  advance(20s);
  EXPECT_EQ(updater->probes, 1);
}

TEST_F(UpdateControllerTest, AssigningTheCurrentValueStoresNothingAndLeavesTheLoopAlone) {
  const auto controller = make();
  // Half the wait is used up first: a loop restarted here would probe 30 s after launch, so the
  // count at 20 s tells the two apart.
  advance(10s);
  const auto changes = defaults.changes().size();
  controller->setChecksAutomatically(true);
  EXPECT_EQ(defaults.changes().size(), changes);
  advance(10s);
  EXPECT_EQ(updater->probes, 1) << "a restarted loop would wait another 20 s";
}

TEST_F(UpdateControllerTest, ChecksStoredOffStartNoLoopButTheUserCanStillCheck) {
  defaults.set("checksForUpdates", DefaultsValue::boolean(false));
  const auto controller = make();
  advance(48h);
  EXPECT_EQ(updater->probes, 0);
  controller->checkForUpdates();
  EXPECT_EQ(updater->interactiveChecks, 1);
  updater->reportFound("3.1");
  EXPECT_EQ(controller->availableUpdate().get(), "3.1");
  EXPECT_EQ(controller->lastCheck().get(), std::nullopt);
}

TEST_F(UpdateControllerTest, AReportedVersionNotifiesOnceButIsLoggedEachTime) {
  platform::LogCapture log;
  const auto controller = make();
  int notified = 0;
  const auto watch = controller->availableUpdate().observe([&](const auto&) { ++notified; });
  updater->reportFound("2.0");
  updater->reportFound("2.0");
  // Observing does not call back with the current value and the equal second report is silent, so
  // the count is 1; reportNone then makes it 2.
  EXPECT_EQ(notified, 1);
  EXPECT_THAT(log.messages(), ElementsAre("An update is waiting, version 2.0", "An update is waiting, version 2.0"));
  updater->reportNone();
  EXPECT_EQ(controller->availableUpdate().get(), std::nullopt);
  EXPECT_EQ(notified, 2);
}

TEST_F(UpdateControllerTest, TheLoopEndsOnceTheControllerIsGone) {
  auto controller = make();
  auto& delegate = updater->delegate();
  controller.reset();
  // With the controller destroyed the updater pointer must not be read any more, so the test looks
  // for tasks still asleep on the clock.
  advance(48h);
  EXPECT_EQ(clock.sleeperCount(), 0u);
  (void)delegate;
}

TEST_F(UpdateControllerTest, ABetaBuildIsOfferedTheBetaChannel) {
  const struct {
    const char* version;
    std::set<std::string> channels;
  } cases[] = {{"2.0 Beta 3", {"beta"}}, {"2.0-BETA", {"beta"}}, {"2.0", {}}, {"", {}}, {"2.0 alphabet", {}}};
  for (const auto& test : cases) {
    EXPECT_EQ(UpdateController::allowedChannels(test.version), test.channels) << test.version;
    const auto controller = make(test.version);
    EXPECT_EQ(updater->delegate().allowedChannels(), test.channels) << test.version;
  }
}

TEST_F(UpdateControllerTest, IsConfiguredOnlyWithAFeedAndA32ByteKey) {
  platform::LogCapture log;
  const std::string key = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
  const struct {
    const char* what;
    nlohmann::json info;
    bool configured;
  } cases[] = {
      {"both keys", {{"UpdateFeedURL", "https://u.example/feed.xml"}, {"UpdatePublicKey", key}}, true},
      {"an empty feed", {{"UpdateFeedURL", ""}, {"UpdatePublicKey", key}}, false},
      {"no feed", {{"UpdatePublicKey", key}}, false},
      {"a feed that is no string", {{"UpdateFeedURL", 7}, {"UpdatePublicKey", key}}, false},
      {"no key", {{"UpdateFeedURL", "https://u.example/feed.xml"}}, false},
      {"a short key", {{"UpdateFeedURL", "https://u.example/feed.xml"}, {"UpdatePublicKey", "c2hvcnQ="}}, false},
      {"a key that is not base64", {{"UpdateFeedURL", "https://u.example/feed.xml"}, {"UpdatePublicKey", "k!"}}, false},
  };
  for (const auto& test : cases) EXPECT_EQ(UpdateController::isConfigured(test.info), test.configured) << test.what;
  // Both the short and the malformed key are refused, yet the exact match allows one message for
  // the whole loop, so the warning must not repeat with each call.
  EXPECT_THAT(log.messages(),
              ElementsAre("The update signing key is not a base64 32-byte Ed25519 key, so update checks are off"));
  EXPECT_FALSE(UpdateController::isConfigured()) << "a default build has no update checks";
}

}  // namespace
}  // namespace quellmar
