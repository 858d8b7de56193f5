/*
 * Walks an onboarding window to its permissions page and checks what the rows show, what a screen
 * reader would be told and what a click sets off. A test first arranges the desktop around the
 * window, then calls showWindow() and walkTo(), and lets pending work run with settle() or moves
 * the clock with tick() before it reads a row. The fixtures further down swap that desktop: one
 * uses the session's accessibility bus through dbus-send, others pass a GNOME or sway session to
 * the fixture's constructor. Those choices must be made before the window exists.
 */
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QProcess>
#include <QPushButton>

#include "OnboardingFixture.h"
#include "support/ProbedSessions.h"
#include "Screenshot.h"
#include "onboarding/PermissionRow.h"
#include "onboarding/PermissionsPage.h"

namespace quellmar::onboarding {
namespace {

using namespace std::chrono_literals;
using Availability = platform::SystemLanguageModel::Availability;
using Reason = Availability::UnavailableReason;

// A row's accessible name is put together as title, status, rationale and then the note if there
// is one, so the tests compare against this text with words added before or after it.
const QString accessibilityRationale =
    QStringLiteral("Lets Quellmar read the text in the field you are typing in, and write the corrections back.");

// The helpers look the page up on each call instead of keeping a reference, so a test can change
// pages without holding on to a row of the page it left.
class PermissionsPageTest : public OnboardingTest {
 protected:
  using OnboardingTest::OnboardingTest;
  PermissionsPage& page() { return content<PermissionsPage>(); }
  PermissionRow& accessibilityRow() { return *page().accessibilityRow(); }
  PermissionRow& modelRow() { return *page().modelRow(); }
  // Goes through Qt's accessibility interface and not the row's own state, so the tests cover the
  // words that a screen reader is really given.
  QString accessibleLabel(PermissionRow& row) {
    return QAccessible::queryAccessibleInterface(&row)->text(QAccessible::Name);
  }
};

TEST_F(PermissionsPageTest, TheAccessibilityRowHasThreeLooks) {
  trust(false);
  showWindow();
  walkTo(OnboardingPage::permissions);
  // Not granted, never asked: an accent "Allow…".
  EXPECT_FALSE(accessibilityRow().state().isSatisfied);
  EXPECT_TRUE(accessibilityRow().button()->isVisible());
  EXPECT_EQ(accessibilityRow().button()->text(), "Allow…");
  EXPECT_FALSE(accessibilityRow().button()->isSubdued());
  EXPECT_FALSE(accessibilityRow().isSpinning());
  EXPECT_EQ(accessibleLabel(accessibilityRow()), "Accessibility. Not granted. " + accessibilityRationale);
  photograph("permissions-not-asked");

  // Asked: the waiting look at once, a spinner and a subdued "Open Consent Dialog…".
  accessibilityRow().button()->click();
  // The click only starts the request; the dialog count and the row's new look are read after the
  // pending work has run.
  settle();
  EXPECT_EQ(consent.shown, 1);
  EXPECT_TRUE(accessibilityRow().state().isWaiting);
  EXPECT_TRUE(accessibilityRow().isSpinning());
  EXPECT_EQ(accessibilityRow().button()->text(), "Open Consent Dialog…");
  EXPECT_TRUE(accessibilityRow().button()->isSubdued());
  photograph("permissions-waiting");

  // "Open Consent Dialog…" brings up the consent dialog again; its "Allow" grants.
  accessibilityRow().button()->click();
  settle();
  // The count going from 1 to 2 shows that the button still acts while the row is waiting: it asks
  // again and is not merely a label for the spinner.
  EXPECT_EQ(consent.shown, 2);
  // The test makes no trust(true) call here. The answer in the dialog alone has to carry the row
  // from waiting to satisfied, which also hides the button and stops the spinner.
  consent.allow();
  settle();
  EXPECT_TRUE(accessibilityRow().state().isSatisfied);
  EXPECT_FALSE(accessibilityRow().button()->isVisible());
  EXPECT_FALSE(accessibilityRow().isSpinning());
  EXPECT_EQ(accessibleLabel(accessibilityRow()), "Accessibility. Granted. " + accessibilityRationale);
  EXPECT_TRUE(mainButton().isEnabled());
  photograph("permissions-granted");
}

// What the Allow button cannot mend is told in the row, in the setup
// window, where the keyboard and a screen reader reach it.
TEST_F(PermissionsPageTest, TheAccessibilityNoteNamesTheStepTheButtonCannotTake) {
  const QString serviceStep = QStringLiteral(
      "Your desktop's accessibility service is not running. Install at-spi2-core, then log out and back in.");
  // Set before the window is shown, because the page asks for the service when it is reached and
  // the note depends on the answer.
  hasAccessibilityService = false;
  trust(false);
  showWindow();
  walkTo(OnboardingPage::permissions);
  settle();
  EXPECT_EQ(accessibilityRow().state().note, serviceStep);
  EXPECT_EQ(accessibleLabel(accessibilityRow()), "Accessibility. Not granted. " + accessibilityRationale + " " + serviceStep);
  // Looks for a visible tool window other than the setup window. Qt::Tool is 0xb and testFlag()
  // wants all of its bits, so an ordinary dialog, 0x3, does not count as a panel.
  for (QWidget* window : QApplication::topLevelWidgets())
    EXPECT_FALSE(window != &view() && window->isVisible() && window->windowFlags().testFlag(Qt::Tool))
        << "no panel beside the window";
  photograph("permissions-no-service");
  // The service is still marked as missing at this point, so the note has to go because of the
  // trust alone: a granted row gives no further step.
  trust(true);
  settle();
  EXPECT_EQ(accessibilityRow().state().note, std::nullopt) << "trusted: nothing left to do";
}

// The same row has two possible notes. A missing service is told at once, while the hint about the
// desktop's switch waits until the user has allowed and trust has still not followed.
TEST_F(PermissionsPageTest, AfterAllowWithoutTrustTheNoteAsksForTheDesktopSwitch) {
  const QString switchStep =
      QStringLiteral("Switch on assistive technologies in your desktop's accessibility settings, then come back.");
  // With the bus not answering, allowing in the dialog does not lead to trust, which is the state
  // this note is for.
  accessibility.setBusAnswers(false);
  trust(false);
  showWindow();
  walkTo(OnboardingPage::permissions);
  settle();
  EXPECT_EQ(accessibilityRow().state().note, std::nullopt) << "nothing to say before the user allowed";
  // Asks through the permissions object and not the row's button, so the note has to follow the
  // model's state and cannot depend on a click in the page.
  permissions.requestAccessibility();
  settle();
  consent.allow();
  settle();
  EXPECT_EQ(accessibilityRow().state().note, switchStep);
  photograph("permissions-after-allow");
  accessibility.setBusAnswers(true);
  trust(true);
  settle();
  EXPECT_EQ(accessibilityRow().state().note, std::nullopt);
}

TEST_F(PermissionsPageTest, APageLeftWhileTheServiceIsAskedIsLeftAlone) {
  hasAccessibilityService = false;
  // Holds the answer back on the test's clock, so that the page can be left while its question is
  // still open.
  serviceAnswerDelay = 100ms;
  trust(false);
  showWindow();
  walkTo(OnboardingPage::permissions);
  walkTo(OnboardingPage::triggers);
  // Moves the clock by exactly the delay, so the answer falls due when the page that asked has
  // already been replaced by the triggers page.
  tick(100ms);
  settle();
  // One sleeper is the poll itself. A second would mean that the late answer had started or kept
  // waiting work for a page that is no longer shown.
  EXPECT_EQ(clock.sleeperCount(), 1u) << "only the permissions poll sleeps";
}

TEST_F(PermissionsPageTest, TheRowsFollowThePollWithinASecond) {
  showWindow();
  walkTo(OnboardingPage::permissions);
  // The later checks are about a change, so the test stops here if the row does not start out
  // satisfied.
  ASSERT_TRUE(modelRow().state().isSatisfied);
  // A change the model hears of only by polling.
  onDevice->setAvailability(Availability::unavailable(Reason::other));
  // settle() runs what is pending but does not bring the next poll, so the row must still show the
  // old answer. Only the tick of one second below lets the poll find the change.
  settle();
  EXPECT_TRUE(modelRow().state().isSatisfied);
  tick(1s);
  EXPECT_FALSE(modelRow().state().isSatisfied);
  EXPECT_EQ(modelRow().state().rationale, "The on-device model is unavailable.");
  onDevice->setAvailability(Availability::available());
  tick(1s);
  EXPECT_TRUE(modelRow().state().isSatisfied);
}

// The on-device model here is Quellmar's own: nothing in the desktop's
// settings turns it on, so its row never has a button.
TEST_F(PermissionsPageTest, TheModelRowHasNoButtonAndNamesAMissingDictionaryPackage) {
  // The order matters at the end: the checks after the loop read the row as the last entry,
  // Reason::other, leaves it.
  const struct {
    Availability availability;
    const char* rationale;
  } states[] = {
      {Availability::available(), "The on-device model is ready."},
      {Availability::unavailable(Reason::deviceNotEligible), "This computer cannot run the on-device model."},
      {Availability::unavailable(Reason::appleIntelligenceNotEnabled), "The on-device model is switched off."},
      {Availability::unavailable(Reason::modelNotReady), "The on-device model is still being prepared. This finishes on its own."},
      {Availability::unavailable(Reason::other), "The on-device model is unavailable."},
  };
  // Takes every dictionary away for the whole loop, so that the note depends only on whether the
  // model is available.
  spell.setLanguages({});
  showWindow();
  walkTo(OnboardingPage::permissions);
  for (const auto& state : states) {
    // The row is read straight after this call, with no settle() or tick() in the test, so the
    // fixture's helper has to have brought the row up to date when it returns.
    setAvailability(state.availability);
    const bool available = state.availability.isAvailable();
    EXPECT_EQ(modelRow().state().rationale, state.rationale);
    EXPECT_EQ(modelRow().state().isSatisfied, available);
    EXPECT_FALSE(modelRow().button()->isVisible()) << state.rationale;
    // The missing dictionary is told only while the model is unavailable. In the first state the
    // model is ready and the note is absent, although no language is installed there either.
    EXPECT_EQ(modelRow().state().note.has_value(), !available) << state.rationale;
  }
  EXPECT_EQ(modelRow().state().note,
            "No dictionary for English is installed, so its words cannot be checked. Install hunspell-en-us.");
  EXPECT_EQ(accessibleLabel(modelRow()),
            "On-device model. Not ready. The on-device model is unavailable. No dictionary for English is "
            "installed, so its words cannot be checked. Install hunspell-en-us.");
  photograph("permissions-no-dictionary");
}

// The session's accessibility bus, switched off as a desktop without
// assistive technologies has it; the consent dialog is the real one.
class PermissionsOnTheBusTest : public PermissionsPageTest {
 protected:
  PermissionsOnTheBusTest() : PermissionsPageTest({.onTheBus = true}) {}

  // A failed ASSERT in here makes GoogleTest skip the test's body but still run TearDown(), so the
  // bus is switched on again in that case too.
  void SetUp() override {
    ASSERT_TRUE(setBusSwitch(false));
    // Both the launch's read, asked before the switch, and this one answered.
    const auto refreshed = permissions.refresh();
    // Waits for both reads because the one from the launch may have been asked before the bus was
    // switched off. Going on too early could leave the test with an answer from before the switch.
    ASSERT_TRUE(QTest::qWaitFor([&] { return refreshed.isFinished() && permissions.hasReadTrust(); }, 5000));
    ASSERT_FALSE(permissions.isAccessibilityTrusted().get());
  }
  // The switch belongs to the session and outlives this fixture, so it is put back for whatever
  // runs next on the same bus.
  void TearDown() override { setBusSwitch(true); }

  // The bus's IsEnabled, read or set by a process of its own.
  static bool setBusSwitch(bool on) {
    // With --print-reply, dbus-send waits for the bus's answer and exits with an error if the call
    // is refused. QProcess::execute() gives a negative number if the program cannot start or
    // crashes, so those cases return false as well.
    return QProcess::execute("dbus-send", {"--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                                           "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status",
                                           "string:IsEnabled", on ? "variant:boolean:true" : "variant:boolean:false"}) ==
           0;
  }
  // simplified() folds the multi-line reply into single spaces, which lets callers test its end,
  // such as "boolean false". If the program cannot be run the result is empty and matches neither
  // value.
  static QString busSwitch() {
    QProcess reader;
    reader.start("dbus-send", {"--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                               "org.freedesktop.DBus.Properties.Get", "string:org.a11y.Status", "string:IsEnabled"});
    reader.waitForFinished(5000);
    return QString::fromUtf8(reader.readAllStandardOutput()).simplified();
  }
};

TEST_F(PermissionsOnTheBusTest, AllowInTheConsentDialogSwitchesTheBusOnAndTheRowTurnsGreen) {
  showWindow();
  walkTo(OnboardingPage::permissions);
  ASSERT_FALSE(accessibilityRow().state().isSatisfied);
  EXPECT_TRUE(busSwitch().endsWith("boolean false")) << busSwitch().toStdString();
  accessibilityRow().button()->click();
  // The dialog may not have been made yet when the click returns, so the pointer is tested before
  // its visibility, for up to five seconds.
  ASSERT_TRUE(QTest::qWaitFor([&] { return consentDialog->dialog() && consentDialog->dialog()->isVisible(); }, 5000));
  settle(200);
  EXPECT_TRUE(accessibilityRow().state().isWaiting);
  quellmar::testing::saveScreenshot(&view(), "permissions-consent");
  QPushButton* allow = nullptr;
  // Button texts may carry a mnemonic mark, so "&Allow" has to be compared as "Allow".
  for (QPushButton* button : consentDialog->dialog()->findChildren<QPushButton*>())
    if (button->text().remove('&') == "Allow") allow = button;
  ASSERT_NE(allow, nullptr);
  allow->click();
  // The grant passes over a real bus, outside the test's clock, so this waits in real time and
  // does not rely on settle().
  EXPECT_TRUE(QTest::qWaitFor([&] { return accessibilityRow().state().isSatisfied; }, 5000));
  // Reads the switch back through a separate process, which shows that the bus itself was changed
  // and not only the row's idea of it.
  EXPECT_TRUE(busSwitch().endsWith("boolean true")) << busSwitch().toStdString();
  EXPECT_FALSE(accessibilityRow().button()->isVisible());
  EXPECT_TRUE(mainButton().isEnabled());
}


// The extension as the test installs it: the first install fails as given.
struct ExtensionForTest {
  ShellExtensionOffer::State state = ShellExtensionOffer::State::notInstalled;
  std::optional<std::string> firstFailure;
  int installs = 0;

  // Both functions keep a pointer to this object, so it must outlive the offer and stay at the
  // same address. The state is read anew on each call and so shows the result of an install.
  ShellExtensionOffer offer() {
    return {.state = [this] { return state; },
            .install = [this]() -> std::expected<void, std::string> {
              ++installs;
              // The counter goes up first, so a failure counts as an attempt. With firstFailure
              // set, call 1 returns the error and leaves the state at notInstalled; call 2
              // succeeds and moves it to waitingForLogin.
              if (installs == 1 && firstFailure) return std::unexpected(*firstFailure);
              state = ShellExtensionOffer::State::waitingForLogin;
              return {};
            }};
  }
};

class OverlayRowTest : public PermissionsPageTest {
 protected:
  // Static because the offer is made while the base class is still being constructed, before a
  // member of this class would exist. It is therefore shared between tests and has to be reset for
  // each one.
  static inline ExtensionForTest extension;
  explicit OverlayRowTest(OnboardingOptions options) : PermissionsPageTest(std::move(options)) {}
  // A pointer and not a reference like the other rows, since the page has no such row in an X11
  // session.
  PermissionRow* overlayRow() { return page().overlayRow(); }
};

class OverlayRowOnGnomeTest : public OverlayRowTest {
 protected:
  OverlayRowOnGnomeTest()
      : OverlayRowTest({.session = quellmar::testing::decidedWithEveryAdapter(quellmar::testing::gnomeWithoutExtension()),
                        .shellExtension = freshExtension()}) {}
  // Assigning a new value puts the count and state back to their defaults but keeps the object's
  // address, which the offer's functions hold. The reset must come before offer() is handed on.
  static ShellExtensionOffer freshExtension() {
    extension = {.firstFailure = "GNOME Shell's settings (org.gnome.shell) are not installed."};
    return extension.offer();
  }
};

TEST_F(OverlayRowOnGnomeTest, OffersTheExtensionInstallsItOnAClickAndSaysWhenItLoads) {
  showWindow();
  walkTo(OnboardingPage::permissions);
  ASSERT_NE(overlayRow(), nullptr);
  const QString rationale = QStringLiteral(
      "Quellmar for GNOME Shell draws the overlay over the field and holds the cancel key while Quellmar corrects. It "
      "is installed for you alone.");
  EXPECT_EQ(accessibleLabel(*overlayRow()), "Overlay. Not ready. " + rationale);
  ASSERT_TRUE(overlayRow()->button()->isVisible());
  EXPECT_EQ(overlayRow()->button()->text(), "Install Quellmar for GNOME Shell");
  EXPECT_EQ(extension.installs, 0) << "nothing is installed before the user asks";
  photograph("permissions-gnome-extension-offered");

  overlayRow()->button()->click();
  settle();
  EXPECT_EQ(extension.installs, 1);
  // The note is a fixed opening followed by the installer's own error, word for word, so the user
  // learns the reason.
  EXPECT_EQ(overlayRow()->state().note,
            "Quellmar for GNOME Shell could not be installed: GNOME Shell's settings (org.gnome.shell) are not "
            "installed.");
  EXPECT_TRUE(overlayRow()->button()->isVisible()) << "the user can try again";

  overlayRow()->button()->click();
  settle();
  EXPECT_EQ(extension.installs, 2);
  // A successful install is not yet a working overlay: the button goes, but the note has to say
  // that the next login is still needed.
  EXPECT_EQ(overlayRow()->state().note,
            "Installed. GNOME Shell loads it when you next log in; until then corrections run without the overlay.");
  EXPECT_FALSE(overlayRow()->button()->isVisible());
  EXPECT_TRUE(mainButton().isEnabled()) << "the overlay is no permission the setup waits for";
  photograph("permissions-gnome-extension-installed");
}

class OverlayRowOnSwayTest : public OverlayRowTest {
 protected:
  OverlayRowOnSwayTest()
      : OverlayRowTest({.session = quellmar::testing::decidedWithEveryAdapter(quellmar::testing::swayWithEverything())}) {}
};

TEST_F(OverlayRowOnSwayTest, SaysWhichOverlayTheDesktopGets) {
  showWindow();
  walkTo(OnboardingPage::permissions);
  ASSERT_NE(overlayRow(), nullptr);
  // Nothing is left for the user to do on sway, so the row is satisfied from the start and only
  // tells how the overlay is placed.
  EXPECT_TRUE(overlayRow()->state().isSatisfied);
  EXPECT_EQ(accessibleLabel(*overlayRow()),
            QString::fromStdU16String(u"Overlay. Ready. The overlay is drawn above the field, placed from sway\u2019s "
                                      u"window positions."));
  EXPECT_FALSE(overlayRow()->button()->isVisible());
  photograph("permissions-sway-overlay");
}

TEST_F(PermissionsPageTest, AnX11SessionHasNoOverlayRow) {
  showWindow();
  walkTo(OnboardingPage::permissions);
  EXPECT_EQ(page().overlayRow(), nullptr);
}

}  // namespace
}  // namespace quellmar::onboarding
