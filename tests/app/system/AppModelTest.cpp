/*
 * Runs an app model over fake platform services and checks which triggers it arms, what it logs
 * and which status or message the user gets. Each test first arranges the fakes, then calls
 * make(), which builds the model from the bench's fields and runs the loop until it is quiet.
 * Session, stored settings and desktop shortcut therefore have to be set before make(). Later
 * changes go in through the model's own setters or through a fake, and those that reach the model
 * over the loop need settle() before the checks. The last test needs no model and checks only the
 * status texts.
 */
#include "app/AppModel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AppModelFixture.h"
#include "platform/input/ModifierBits.h"
#include "platform/input/fake/FakeDesktopShortcutSetting.h"

namespace quellmar {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Combination = platform::FakeGlobalHotKeys::Combination;

// Key code and modifier mask of the shortcut a fresh model registers; the refusal message further
// down spells it Ctrl+Alt+Super+Space.
constexpr Combination defaultShortcut{49, 6400};

// The bench is a base class, so its fakes and the model read as the test's own members. A new
// bench is made for each test, and nothing registered in one carries over to the next.
struct AppModelTest : ::testing::Test, AppModelBench {};

// The armed triggers are a bit set: 1 is the double tap, 2 the hot key, so 3 means both. The
// double tap accounts for the two raw input monitors and the hot key for the one registration,
// which is how the tests tell from the fakes what is really installed.
TEST_F(AppModelTest, LaunchArmsBothTriggersAndInstallsARouterOnTheSettings) {
  make();
  EXPECT_TRUE(model->permissions().isReady());
  EXPECT_EQ(model->armedTriggers().rawValue(), 3u);
  EXPECT_THAT(linesStartingWith("Triggers armed: "), ElementsAre("Triggers armed: 3"));
  EXPECT_THAT(linesStartingWith("Correcting with "), ElementsAre("Correcting with On-device, guardrail on"));
  EXPECT_THAT(hotKeys.registered(), ElementsAre(defaultShortcut));
  EXPECT_EQ(rawInput.monitorCount(), 2u);
  EXPECT_TRUE(std::dynamic_pointer_cast<RoutingCorrector>(model->engine().corrector().get()));
  EXPECT_EQ(model->status().get().kind, AppStatus::Kind::ready);
  EXPECT_EQ(model->history().retention().get(), HistoryRetention::threeHours);
}

TEST_F(AppModelTest, PausingDisarmsAndEveryAssignmentRunsAnArmingPass) {
  make();
  model->setPaused(true);
  EXPECT_EQ(model->armedTriggers().rawValue(), 0u);
  EXPECT_THAT(hotKeys.registered(), IsEmpty());
  EXPECT_EQ(rawInput.monitorCount(), 0u);
  EXPECT_EQ(model->status().get().kind, AppStatus::Kind::paused);

  // The same value again: a pass that changes nothing and says nothing.
  model->setPaused(true);
  // Two lines for three arming passes: the log speaks only when the armed set differs from that of
  // the pass before.
  EXPECT_THAT(linesStartingWith("Triggers armed: "), ElementsAre("Triggers armed: 3", "Triggers armed: 0"));

  model->setPaused(false);
  EXPECT_EQ(model->armedTriggers().rawValue(), 3u);
  EXPECT_THAT(hotKeys.registered(), ElementsAre(defaultShortcut));
  EXPECT_EQ(rawInput.monitorCount(), 2u);
}

TEST_F(AppModelTest, TriggerSettingsReArmWhatChanged) {
  make();
  // A new shortcut replaces the old one; the same again changes nothing.
  const Shortcut other{2, platform::CarbonModifier::control | platform::CarbonModifier::option};
  // No settle() follows, so the setter itself has to run the arming pass before it returns.
  model->preferences().setHotKey(other);
  EXPECT_THAT(hotKeys.registered(), ElementsAre(Combination{other.keyCode, other.modifiers}));
  // Counting the log lines shows that setting the same shortcut again is silent, which the list of
  // registrations alone could not show.
  const auto lines = messages().size();
  model->preferences().setHotKey(other);
  EXPECT_THAT(hotKeys.registered(), ElementsAre(Combination{other.keyCode, other.modifiers}));
  EXPECT_EQ(messages().size(), lines);

  // Without the double tap only the hot key's bit is left: 3 becomes 2, and both monitors go.
  model->preferences().setDoubleTapEnabled(false);
  EXPECT_EQ(rawInput.monitorCount(), 0u);
  EXPECT_EQ(model->armedTriggers().rawValue(), 2u);
  model->preferences().setDoubleTapEnabled(true);
  EXPECT_EQ(rawInput.monitorCount(), 2u);

  model->preferences().setDoubleTapModifier(TapModifier::option);
  EXPECT_EQ(model->modifierTaps().modifier(), TapModifier::option);
  EXPECT_EQ(rawInput.monitorCount(), 2u);
}

// `quellmar --correct` corrects, except while the setup window checks that
// the desktop's shortcut arrives: then the press is only caught.
TEST_F(AppModelTest, ACommandTriggerIsCaughtOnlyWhileSomethingCatchesIt) {
  make();
  model->setPaused(true);
  // Pausing makes an uncaught trigger visible without a correction: it leaves this message, while
  // a caught one leaves none.
  const auto triedToCorrect = [this] {
    const auto message = model->engine().lastMessage().get();
    return message == std::optional<std::u16string>(u"Quellmar is paused.");
  };
  // The first catcher adds 1 and the second adds 10, so the total tells which of them ran.
  int caught = 0;
  const auto first = model->catchCommandTriggers([&] { ++caught; });
  {
    // The latest catcher wins.
    const auto second = model->catchCommandTriggers([&] { caught += 10; });
    model->triggerFromCommand();
    EXPECT_EQ(caught, 10);
    EXPECT_FALSE(triedToCorrect());
  }
  // Its end leaves none: a replaced catcher is gone for good.
  model->triggerFromCommand();
  // The first handle is still alive here, yet its catcher is not called: the total would be 11 if
  // ending the second had brought it back.
  EXPECT_EQ(caught, 10);
  EXPECT_TRUE(triedToCorrect());
}

// The desktop's own shortcut (GNOME's) goes with the autostart entry: once
// Quellmar no longer starts at login, nothing should run it from a key.
TEST_F(AppModelTest, TheDesktopsShortcutIsRemovedWithTheAutostartEntryOnly) {
  platform::FakeDesktopShortcutSetting shortcut;
  // Set before make(), which passes the pointer to the model once, at creation.
  desktopShortcut = &shortcut;
  loginItems.setStatus(platform::LoginItemService::enabled);
  make();
  ASSERT_TRUE(shortcut.add());

  model->preferences().setLaunchAtLogin(true);
  EXPECT_TRUE(shortcut.isAdded().get());
  // A failed removal from autostart leaves both.
  loginItems.failWith("read-only folder");
  // The fake refuses this change, so the entry is still there and the shortcut has to stay with
  // it.
  model->preferences().setLaunchAtLogin(false);
  EXPECT_TRUE(shortcut.isAdded().get());
  loginItems.failWith(std::nullopt);
  model->preferences().setLaunchAtLogin(false);
  EXPECT_FALSE(shortcut.isAdded().get());
  // One removal in all: switching on and the failed switching off did not remove the shortcut.
  EXPECT_EQ(shortcut.removals, 1);

  // Off already: a shortcut added afterwards stays.
  ASSERT_TRUE(shortcut.add());
  // The entry was already gone, so this refresh finds no change from on to off, and only such a
  // change takes the shortcut along.
  model->preferences().refreshLaunchAtLogin();
  EXPECT_TRUE(shortcut.isAdded().get());
}

TEST_F(AppModelTest, ATriggerTheSessionCannotServeStaysUnarmedWithoutClaimingItIsTaken) {
  using platform::CapabilityAdapter;
  // The expected bits follow from the adapters built in: with GNOME's custom shortcut the hot key
  // can be armed (2), without it nothing can (0). The double tap's bit is missing in both.
  const struct {
    const char* session;
    platform::BuiltAdapters built;
    std::uint32_t armed;
  } cases[] = {
      // GNOME: a shortcut through its settings daemon, no double tap.
      {"GNOME", {CapabilityAdapter::atspi, CapabilityAdapter::gnomeCustomShortcut}, 2},
      // A build that cannot bind GNOME's shortcut yet: neither trigger.
      {"GNOME without the shortcut's adapter", {CapabilityAdapter::atspi}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.session);
    session = platform::SessionCapabilities::decide(
        {.type = platform::SessionType::wayland,
         .desktopNames = {"GNOME"},
         .busNames = {"org.gnome.Shell", "org.gnome.SettingsDaemon.MediaKeys"}},
        c.built);
    make();
    EXPECT_EQ(model->armedTriggers().rawValue(), c.armed);
    EXPECT_EQ(rawInput.monitorCount(), 0u);
    EXPECT_EQ(hotKeys.registered().size(), c.armed == 2 ? 1u : 0u);
    // A trigger the session cannot serve is not even tried. A refused registration would tell the
    // user that another app holds the keys, which would be wrong here.
    EXPECT_THAT(linesStartingWith("Hot key registration refused"), IsEmpty());
    EXPECT_FALSE(model->engine().lastMessage().get().has_value());
    // make() creates the new model before it drops the old one, so without this reset two models
    // would share the hot keys and monitors while the second starts.
    model.reset();
  }
}

TEST_F(AppModelTest, WithoutTrustTheTriggersStayArmedToSayHowToAllowIt) {
  make();
  accessibility.setTrusted(false);
  settle();
  // Both stay armed although no correction can run, so that a press can still lead the user to the
  // missing permission.
  EXPECT_EQ(model->armedTriggers().rawValue(), 3u);
  EXPECT_THAT(hotKeys.registered(), ElementsAre(defaultShortcut));
  EXPECT_EQ(model->status().get().kind, AppStatus::Kind::needsSetup);
  // Not ready outranks paused.
  model->setPaused(true);
  EXPECT_EQ(model->status().get().kind, AppStatus::Kind::needsSetup);
  model->setPaused(false);

  accessibility.setTrusted(true);
  settle();
  EXPECT_EQ(model->armedTriggers().rawValue(), 3u);
}

TEST_F(AppModelTest, ATriggerThatCannotStartSaysWhy) {
  struct Case {
    const char* name;
    std::function<void(AppModelBench&)> arrange;
    std::u16string message;
    bool opensSetup;
  };
  // Each case takes away one thing a correction needs. A missing permission or model also opens
  // the setup window; a pause, which the user chose, only gives the message.
  const std::vector<Case> cases{
      {"paused", [](AppModelBench& b) { b.model->setPaused(true); }, u"Quellmar is paused.", false},
      {"without trust",
       [](AppModelBench& b) {
         b.accessibility.setTrusted(false);
         b.settle();
       },
       u"Quellmar cannot read text until you allow Accessibility.", true},
      {"without the on-device model",
       [](AppModelBench& b) {
         b.onDevice->setAvailability(platform::SystemLanguageModel::Availability::unavailable(
             platform::SystemLanguageModel::Availability::UnavailableReason::modelNotReady));
         // The fake's availability changes without telling anyone here, so the permissions are
         // asked to look again before the loop runs.
         b.model->permissions().refresh();
         b.settle();
       },
       u"Quellmar cannot correct until its model is ready.", true},
  };
  for (const auto& c : cases) {
    // A bench for each case, so that the log counts below start at zero and an arrangement does
    // not reach the next case.
    AppModelBench b;
    b.make();
    int setupShown = 0;
    b.model->onShowOnboarding = [&] { ++setupShown; };
    c.arrange(b);
    b.model->trigger();
    b.settle();
    EXPECT_EQ(b.model->engine().lastMessage().get(), c.message) << c.name;
    EXPECT_EQ(setupShown, c.opensSetup ? 1 : 0) << c.name;
    EXPECT_EQ(b.count(c.opensSetup ? "Ignored a trigger while a permission was missing" : "Ignored a trigger while paused"), 1u)
        << c.name;
    EXPECT_EQ(b.linesStartingWith("Correcting in ").size(), 0u) << c.name;
  }
}

TEST_F(AppModelTest, ARefusedHotKeyIsReportedAndTriedAgainOnEveryPass) {
  hotKeys.holdElsewhere(defaultShortcut);
  make();
  EXPECT_EQ(model->armedTriggers().rawValue(), 1u);
  EXPECT_EQ(model->engine().lastMessage().get(), u"Ctrl+Alt+Super+Space is already used by another app.");
  EXPECT_EQ(count("Hot key registration refused"), 1u);

  // The double tap was on already, so this assignment changes nothing and still runs an arming
  // pass, which tries the refused hot key once more.
  model->preferences().setDoubleTapEnabled(true);
  EXPECT_EQ(count("Hot key registration refused"), 2u);
  EXPECT_EQ(rawInput.monitorCount(), 2u) << "the double tap is untouched";
}

TEST_F(AppModelTest, TriggersThatCannotBeInstalledAreNotCountedArmed) {
  rawInput.refuseMonitors();
  hotKeys.holdElsewhere(defaultShortcut);
  make();
  EXPECT_EQ(model->armedTriggers().rawValue(), 0u);
  // The set is reported even when it is empty from the start, so a launch with nothing armed shows
  // in the log.
  EXPECT_THAT(linesStartingWith("Triggers armed: "), ElementsAre("Triggers armed: 0"));
  EXPECT_EQ(count("The double tap is not armed: its key monitor could not be installed"), 1u);
  EXPECT_TRUE(model->engine().lastMessage().get().has_value());
}

TEST_F(AppModelTest, ADoubleTapOrTheHotKeyStartsACorrection) {
  make();
  // Nothing is focused: the run ends at once, having started.
  hotKeys.press(defaultShortcut);
  settle();
  EXPECT_EQ(count("Could not resolve a text target: noFocusedElement"), 1u);
  using Step = platform::FakeRawInputMonitor;
  const auto control = platform::EventFlag::control;  // the default double tap
  // Press, release, press, release of the one modifier, 100 apart, make up the double tap; a flags
  // value of 0 is the release.
  rawInput.play({Step::flagsAt(1000, control), Step::flagsAt(1100, 0), Step::flagsAt(1200, control),
                 Step::flagsAt(1300, 0)});
  settle();
  EXPECT_EQ(count("Could not resolve a text target: noFocusedElement"), 2u);
}

TEST_F(AppModelTest, RetentionFollowsTheSettings) {
  // Stored before make(), so the model has to read it at launch; the setter below then shows that
  // a running model follows too.
  defaults.set("historyRetention", platform::DefaultsValue::string(std::string("oneHour")));
  make();
  EXPECT_EQ(model->history().retention().get(), HistoryRetention::oneHour);
  model->preferences().setHistoryRetention(HistoryRetention::off);
  EXPECT_EQ(model->history().retention().get(), HistoryRetention::off);
}

TEST_F(AppModelTest, CallbacksDoNothingOnceTheModelIsGone) {
  make();
  // Expiry after the reset proves that no callback given to the fakes keeps the model alive
  // through a strong reference.
  const std::weak_ptr<AppModel> weak = model;
  model.reset();
  EXPECT_TRUE(weak.expired());
  hotKeys.press(defaultShortcut);
  EXPECT_EQ(count("Could not resolve a text target: noFocusedElement"), 0u);
}

TEST(AppStatusText, TitlesAndLabelsFollowTheProgress) {
  struct Case {
    AppStatus status;
    std::u16string title;
    std::optional<std::u16string> label;
  };
  // Progress up to 0.001 shows only the ellipsis. Above it the percentage is cut off, not rounded:
  // 0.0011 gives 0% and 0.999 gives 99%, so 100% is not shown for a download that still lacks its
  // last part.
  const std::vector<Case> cases{
      {{AppStatus::Kind::needsSetup}, u"Quellmar needs setup", std::nullopt},
      {{AppStatus::Kind::paused}, u"Quellmar is paused", std::nullopt},
      {{AppStatus::Kind::correcting}, u"Quellmar is correcting", std::nullopt},
      {{AppStatus::Kind::ready}, u"Quellmar is ready", std::nullopt},
      {AppStatus::downloading(0), u"Downloading model", u"…"},
      {AppStatus::downloading(0.001), u"Downloading model", u"…"},
      {AppStatus::downloading(0.0011), u"Downloading model, 0%", u"0%"},
      {AppStatus::downloading(0.5), u"Downloading model, 50%", u"50%"},
      {AppStatus::downloading(0.999), u"Downloading model, 99%", u"99%"},
      {AppStatus::downloading(1), u"Downloading model, 100%", u"100%"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.status.title(), c.title) << c.status.progress;
    EXPECT_EQ(c.status.percentLabel(), c.label) << c.status.progress;
  }
  // At the threshold there is no percentage at all; the ellipsis is what the status label puts in
  // its place.
  EXPECT_EQ(percentText(0.001), std::nullopt);
  EXPECT_EQ(percentText(0.25), u"25%");
}

}  // namespace
}  // namespace quellmar
