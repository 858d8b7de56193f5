/*
 * Checks the model that follows Accessibility trust, the on-device model's availability and other
 * installed copies of the app. The fixture gives it fakes for each service, a test clock and an
 * io_context that is polled by hand, so nothing happens until a test calls run() or tick(). A
 * usual test makes the model, changes a fake, runs the queued work and then looks at the
 * observables, the change count and the log. Real files in a temporary folder stand in for
 * installed copies.
 */
#include "app/PermissionsModel.h"

#include <gtest/gtest.h>

#include <asio/io_context.hpp>

#include <fstream>

#include <fmt/core.h>

#include "app/OpenURL.h"
#include "platform/accessibility/fake/FakeAccessibility.h"
#include "platform/concurrency/fake/TestClock.h"
#include "platform/defaults/fake/InMemoryDefaults.h"
#include "platform/log/fake/LogCapture.h"
#include "platform/systemmodel/fake/ScriptedOnDeviceModel.h"
#include "platform/text/Utf.h"
#include "support/TemporaryFolder.h"

namespace quellmar {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Availability = PermissionsModel::Availability;
using Reason = Availability::UnavailableReason;

// Counts the consent dialog's showings and lets the test press "Allow".
struct RecordingConsent final : AccessibilityConsent {
  // The callback is kept instead of called, so a test can look at the state between showing and
  // answering. A second showing replaces the callback of the first.
  void present(std::function<void()> onAllow) override {
    ++shown;
    allow = std::move(onAllow);
  }
  int shown = 0;
  std::function<void()> allow;
};

class PermissionsModelTest : public ::testing::Test {
 protected:
  PermissionsModelTest() {
    // Each test starts untrusted, so one that needs trust at launch sets it before make().
    accessibility.setTrusted(false);
    for (const char* copy : {"here/quellmar", "one/quellmar", "two/quellmar", "three/quellmar"}) {
      fs::create_directories((root.path() / copy).parent_path());
      std::ofstream(root.path() / copy) << "program";
    }
    // A second path to the running program, which the search for copies must not take for another
    // one.
    fs::create_symlink(root.path() / "here" / "quellmar", root.path() / "link-to-here");
  }

  // The hook is set before run(), so changes found by the launch's own reads are counted. Without
  // an app ID there is nothing to scan for. The scan returns `installed` as it is at that moment,
  // so a test may fill it after making the model.
  std::unique_ptr<PermissionsModel> make(std::optional<std::string> appID = "dev.kestrov.quellmar") {
    PermissionsModel::Installation installation{appID, root.path() / "here" / "quellmar",
                                                [this](std::string_view identifier) {
                                                  ++scans;
                                                  scannedFor = std::string(identifier);
                                                  return installed;
                                                }};
    auto model = std::make_unique<PermissionsModel>(PermissionsModel::Services{
        io.get_executor(), clock, accessibility,
        platform::SystemLanguageModel(onDevice, platform::SystemLanguageModel::UseCase::general,
                                      platform::SystemLanguageModel::Guardrails::permissiveContentTransformations),
        defaults, consent, std::move(installation)});
    model->onChange = [this] { ++changes; };
    run();
    return model;
  }

  void run() {
    // After poll() runs out of work the context counts as stopped, and a later poll() would return
    // at once without restart().
    io.restart();
    io.poll();
  }
  void tick(platform::Clock::Duration by) {
    // Time moves first, so that sleepers that are due have queued their work by the time it is
    // run.
    clock.advance(by);
    run();
  }

  TemporaryFolder root;
  asio::io_context io;
  platform::TestClock clock;
  platform::FakeAccessibility accessibility;
  // Built with the clock, so it has to be declared after it.
  std::shared_ptr<platform::ScriptedOnDeviceModel> onDevice = std::make_shared<platform::ScriptedOnDeviceModel>(clock);
  platform::InMemoryDefaults defaults;
  RecordingConsent consent;
  platform::LogCapture logs;
  // What the scan reports as installed; tests also put in paths that do not exist.
  std::vector<fs::path> installed;
  int scans = 0;
  std::string scannedFor;
  int changes = 0;
};

TEST_F(PermissionsModelTest, ReadsBothStatesAtLaunchAndLogsThem) {
  onDevice->setAvailability(Availability::unavailable(Reason::modelNotReady));
  accessibility.setTrusted(true);
  const auto model = make();
  EXPECT_TRUE(model->isAccessibilityTrusted().get());
  EXPECT_EQ(model->modelAvailability().get(), Availability::unavailable(Reason::modelNotReady));
  // Trust alone is not enough: the on-device model must be available as well.
  EXPECT_FALSE(model->isReady());
  EXPECT_EQ(changes, 1);  // the trust heard after the provisional untrusted start
  EXPECT_EQ(logs.messages(), (std::vector<std::string>{
                                 "Launched with accessibility trusted: true, model: unavailable(modelNotReady)"}));
  EXPECT_EQ(logs.records()[0].category, "permissions");
}

TEST_F(PermissionsModelTest, RefreshReportsChangesOnceAndNothingElse) {
  const auto model = make();
  // Drops the launch line, so that what follows holds nothing but the lines of refreshes.
  logs.clear();
  model->refresh();
  run();
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(logs.messages().empty());

  accessibility.setTrusted(true);  // tells the model, which refreshes
  // Set before run(), so the refresh that the trust change set off finds both changes. They get a
  // log line each but share one call of onChange.
  onDevice->setAvailability(Availability::unavailable(Reason::other));
  run();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(logs.messages(), (std::vector<std::string>{"Accessibility trust changed to true",
                                                       "Model availability changed to unavailable(other)"}));
  model->refresh();
  run();
  EXPECT_EQ(changes, 1);
}

// A slow read (the launch's, waiting for the event bus) that answers after
// a later one tells an older trust: the later one's answer stands.
TEST_F(PermissionsModelTest, AReadThatAnswersAfterALaterOneLeavesTheLaterAnswer) {
  const struct {
    const char* name;
    bool trustedAtLaunch;
  } cases[] = {{"switched off after launch", true}, {"switched on after launch", false}};
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    accessibility.setClock(&clock);
    accessibility.setTrusted(each.trustedAtLaunch);
    // Slows down just the first read, the one at launch; the read after it answers without any
    // time passing.
    accessibility.setTrustReadDurations({2000ms});
    const auto model = make();
    // In the first row the launch read starts while trust is on, then trust goes off and a second
    // read answers false at once. The slow answer two seconds later must not turn it back to true.
    accessibility.setTrusted(!each.trustedAtLaunch);  // tells the model, which reads again
    run();
    EXPECT_EQ(model->isAccessibilityTrusted().get(), !each.trustedAtLaunch);
    tick(2s);  // the launch's read answers now
    EXPECT_EQ(model->isAccessibilityTrusted().get(), !each.trustedAtLaunch);
    EXPECT_TRUE(model->hasReadTrust());
    // The launch line is written with the first answer that counts, here that of the second read,
    // so it names the newer trust.
    EXPECT_EQ(logs.messages().back(),
              fmt::format("Launched with accessibility trusted: {}, model: available", !each.trustedAtLaunch));
    logs.clear();
  }
}

TEST_F(PermissionsModelTest, RequestingShowsTheConsentAndAllowingBringsTrust) {
  const auto model = make();
  model->requestAccessibility();
  run();
  EXPECT_TRUE(model->isAwaitingAccessibility().get());
  EXPECT_EQ(consent.shown, 1);
  EXPECT_EQ(defaults.object("hasAskedForAccessibility"), platform::DefaultsValue::boolean(true));

  // The next request goes through the Accessibility-list link, which shows the dialog again.
  model->requestAccessibility();
  run();
  EXPECT_EQ(consent.shown, 2);
  // The flag was stored by the first request and is not written again.
  EXPECT_EQ(defaults.changeCount("hasAskedForAccessibility"), 1u);
  EXPECT_FALSE(model->hasAllowedAccessibility().get()) << "shown, not yet answered";

  // Calls what the second showing handed over. Only now is the system asked for trust, once,
  // although the dialog has been shown twice.
  consent.allow();
  run();
  EXPECT_TRUE(model->hasAllowedAccessibility().get());
  EXPECT_EQ(accessibility.trustRequests(), 1);
  EXPECT_TRUE(model->isAccessibilityTrusted().get());
  EXPECT_FALSE(model->isAwaitingAccessibility().get());
  EXPECT_EQ(changes, 1);

  model->requestAccessibility();  // trusted: only a refresh
  run();
  EXPECT_EQ(consent.shown, 2);
  EXPECT_FALSE(model->isAwaitingAccessibility().get());
}

// Trust can also arrive without the dialog's button; waiting ends then too, with a single change
// reported.
TEST_F(PermissionsModelTest, TrustAlreadyThereClearsTheAwaitingFlag) {
  const auto model = make();
  model->requestAccessibility();
  run();
  ASSERT_TRUE(model->isAwaitingAccessibility().get());
  accessibility.setTrusted(true);
  run();
  EXPECT_FALSE(model->isAwaitingAccessibility().get());
  EXPECT_EQ(changes, 1);
}

TEST_F(PermissionsModelTest, PollsOnceEverySecondUntilStopped) {
  const auto model = make();
  model->startPolling();
  // A second start while polling adds neither another sleeper nor another scan for copies.
  model->startPolling();
  run();
  EXPECT_EQ(clock.sleeperCount(), 1u);
  EXPECT_EQ(scans, 1);
  EXPECT_EQ(scannedFor, "dev.kestrov.quellmar");
  EXPECT_TRUE(model->isPolling().get());

  // Nobody tells the model of this change, so it is found when the next poll is due, a full second
  // after the start: 999 ms find nothing, one more millisecond does.
  onDevice->setAvailability(Availability::unavailable(Reason::deviceNotEligible));
  tick(999ms);
  EXPECT_EQ(changes, 0);
  tick(1ms);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(model->modelAvailabilityText(), u"This computer cannot run the on-device model.");

  model->stopPolling();
  // The pending sleep is given up when the queued work runs. Starting again scans for copies anew,
  // so the scans go from 1 to 2.
  run();
  EXPECT_EQ(clock.sleeperCount(), 0u);
  EXPECT_FALSE(model->isPolling().get());
  model->startPolling();
  run();
  EXPECT_EQ(scans, 2);
  EXPECT_EQ(clock.sleeperCount(), 1u);
}

TEST_F(PermissionsModelTest, ThePollEndsWithTheModel) {
  auto model = make();
  model->startPolling();
  run();
  ASSERT_EQ(clock.sleeperCount(), 1u);
  // Destroyed in the middle of a sleep. The two ticks give a poll that had survived the chance to
  // run and sleep again, which the sleeper count would show.
  model.reset();
  tick(1s);
  tick(1s);
  EXPECT_EQ(clock.sleeperCount(), 0u);
}

TEST_F(PermissionsModelTest, FindsOtherCopiesButNotThisOneOrDeletedOnes) {
  const fs::path here = root.path() / "here" / "quellmar";
  // Five paths leave one copy: the link and the last path lead to this program, "gone" does not
  // exist, and the path through ".." is the same file as "one".
  installed = {root.path() / "link-to-here", root.path() / "one" / "quellmar", root.path() / "gone" / "quellmar",
               root.path() / "one" / ".." / "one" / "quellmar", here};
  const auto model = make();
  model->findOtherCopies();
  EXPECT_EQ(model->otherCopies().get(), (std::vector<fs::path>{root.path() / "one" / "quellmar"}));
  EXPECT_EQ(logs.messages().back(), "Another copy of this app is installed at " +
                                        (root.path() / "one" / "quellmar").string() + ", of 1 in all");

  installed = {root.path() / "one" / "quellmar", root.path() / "two" / "quellmar", root.path() / "three" / "quellmar"};
  model->findOtherCopies();
  EXPECT_EQ(model->otherCopies().get().size(), 3u);
  EXPECT_EQ(logs.messages().back(), "Another copy of this app is installed at " +
                                        (root.path() / "one" / "quellmar").string() + ", of 3 in all");
  // One switch serves every copy here: no note sends the user to this one.
  EXPECT_EQ(model->otherCopiesMessage(), std::nullopt);

  // A search with the same result as the last one adds no line to the log.
  const auto lines = logs.messages().size();
  model->findOtherCopies();  // nothing changed: nothing logged
  EXPECT_EQ(logs.messages().size(), lines);
}

TEST_F(PermissionsModelTest, WithoutAnIdentifierTheCopiesStayAsTheyWere) {
  installed = {root.path() / "one" / "quellmar"};
  // Polling still runs without an app ID, but skips the scan, so the copy listed above is not
  // found.
  const auto model = make(std::nullopt);
  model->startPolling();
  run();
  EXPECT_EQ(scans, 0);
  EXPECT_TRUE(model->otherCopies().get().empty());
  EXPECT_EQ(model->otherCopiesMessage(), std::nullopt);
}

TEST_F(PermissionsModelTest, NamesEveryAvailability) {
  const auto model = make();
  const std::pair<Availability, std::u16string> cases[] = {
      {Availability::available(), u"The on-device model is ready."},
      {Availability::unavailable(Reason::deviceNotEligible), u"This computer cannot run the on-device model."},
      {Availability::unavailable(Reason::appleIntelligenceNotEnabled), u"The on-device model is switched off."},
      {Availability::unavailable(Reason::modelNotReady),
       u"The on-device model is still being prepared. This finishes on its own."},
      {Availability::unavailable(Reason::other), u"The on-device model is unavailable."},
  };
  for (const auto& [availability, expected] : cases) {
    onDevice->setAvailability(availability);
    // A new availability is read at a refresh, so each row needs one before its text can be
    // compared.
    model->refresh();
    run();
    EXPECT_EQ(model->modelAvailabilityText(), expected) << availability.description();
  }
}

TEST_F(PermissionsModelTest, TheAccessibilityLinkShowsTheConsentOnlyWhileAModelLives) {
  {
    const auto model = make();
    openURL(accessibilitySettingsURL);
    // Checked without run(), so the link must show the dialog during the call itself.
    EXPECT_EQ(consent.shown, 1);
  }
  // The model took its handler for the link along when it was destroyed, so the count stays at 1.
  openURL(accessibilitySettingsURL);
  EXPECT_EQ(consent.shown, 1);
}

}  // namespace
}  // namespace quellmar
