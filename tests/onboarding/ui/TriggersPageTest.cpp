/*
 * Checks the onboarding page where the user picks how a correction is started: a double tap of a
 * modifier, a shortcut, or both. Tests change a control and read the preferences, or change the
 * preferences and read the controls, with settle() in between so that the two sides can catch up.
 * The later fixtures hand the window a Wayland session and check what the page says and offers
 * there, from disabled controls to a shortcut the desktop itself has to run. Objects that the
 * window refers to sit in a base class that is constructed ahead of it.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "OnboardingFixture.h"
#include "desktop/ui/ShortcutRecorder.h"
#include "onboarding/TriggerRow.h"
#include "onboarding/TriggersPage.h"
#include "platform/input/fake/FakeDesktopShortcutSetting.h"
#include "platform/input/fake/FakeKeyboardMap.h"
#include "support/ProbedSessions.h"

#include <QPushButton>

namespace quellmar::onboarding {
namespace {

const QString tapNote = QStringLiteral("Tap it twice, quickly, with no other key or click in between.");
// Takes the place of tapNote while Shift is chosen; the other modifiers share the plain note.
const QString shiftNote =
    QStringLiteral("You press Shift for every capital letter, so this fires by accident more often than the others.");

// std::get throws if the row holds something other than a list of key caps, so a row of the wrong
// kind fails the test. A double tap of Ctrl gives two entries, "Ctrl" and "Ctrl".
std::vector<QString> capLabels(const TriggerRow& row) {
  std::vector<QString> labels;
  for (const Keycap& cap : std::get<std::vector<Keycap>>(row.keys())) labels.push_back(cap.label);
  return labels;
}

class TriggersPageTest : public OnboardingTest {
 protected:
  TriggersPage& page() { return content<TriggersPage>(); }
  // Stands in for a user's choice from the list. An ASSERT ends only this helper, so for an
  // unknown label, where findText() gives -1, nothing is chosen and the calling test runs on with
  // a failure recorded.
  void choose(const QString& label) {
    QComboBox* picker = page().modifierPicker();
    const int index = picker->findText(label);
    ASSERT_GE(index, 0) << label.toStdString();
    picker->setCurrentIndex(index);
    // QComboBox sends activated() only when a user picks an entry, not when setCurrentIndex() is
    // called, so the signal is sent by hand.
    Q_EMIT picker->activated(index);
    settle();
  }
};

TEST_F(TriggersPageTest, WithEmptySettingsBothTriggersAreOnWithCtrlAndTheDefaultShortcut) {
  showWindow();
  walkTo(OnboardingPage::triggers);
  EXPECT_EQ(capLabels(*page().doubleTapRow()), (std::vector<QString>{"Ctrl", "Ctrl"}));
  EXPECT_TRUE(page().doubleTapBox()->isChecked());
  EXPECT_EQ(page().modifierPicker()->currentText(), "Ctrl");
  EXPECT_EQ(page().doubleTapRow()->note()->text(), tapNote);
  EXPECT_TRUE(page().hotKeyBox()->isChecked());
  // The recorder shows its shortcut as the text of a button inside it, which is why the tests look
  // for a child button to read it.
  EXPECT_EQ(page().recorder()->findChild<QPushButton*>()->text(), "Ctrl+Alt+Super+Space");
  QStringList items;
  for (int i = 0; i < page().modifierPicker()->count(); ++i) items << page().modifierPicker()->itemText(i);
  // Pins the order of the list as well as its entries. The chosen one, Ctrl, is third, so the
  // default is not simply the first entry.
  EXPECT_EQ(items, (QStringList{"Super", "Alt", "Ctrl", "Shift"}));
  EXPECT_EQ(page().undoRow()->note()->text(),
            "Every correction can be undone, and each one is kept in History until you quit.");
  EXPECT_EQ(page().desktopRow(), nullptr) << "an X11 session has nothing to tell";
}

TEST_F(TriggersPageTest, ShiftChangesBothKeyCapsAndTheNoteAndAltPutsTheNoteBack) {
  showWindow();
  walkTo(OnboardingPage::triggers);
  choose("Shift");
  EXPECT_EQ(preferences.doubleTapModifier().get(), TapModifier::shift);
  EXPECT_EQ(capLabels(*page().doubleTapRow()), (std::vector<QString>{"Shift", "Shift"}));
  EXPECT_EQ(page().doubleTapRow()->note()->text(), shiftNote);
  photograph("triggers-shift");
  // Going on from Shift shows that the note is worked out again on each change and does not stay
  // once it has appeared.
  choose("Alt");
  EXPECT_EQ(capLabels(*page().doubleTapRow()), (std::vector<QString>{"Alt", "Alt"}));
  EXPECT_EQ(page().doubleTapRow()->note()->text(), tapNote);
}

TEST_F(TriggersPageTest, ClearingABoxGreysItsControlAndKeepsWhatWasChosen) {
  showWindow();
  walkTo(OnboardingPage::triggers);
  choose("Super");
  page().doubleTapBox()->click();
  settle();
  EXPECT_FALSE(preferences.isDoubleTapEnabled().get());
  EXPECT_FALSE(page().modifierPicker()->isEnabled());
  EXPECT_EQ(capLabels(*page().doubleTapRow()), (std::vector<QString>{"Super", "Super"}));
  // The preferences have their own names for the keys: what the page calls Super is stored as
  // command, and Alt as option.
  EXPECT_EQ(preferences.doubleTapModifier().get(), TapModifier::command);

  // Taken before the box is cleared, to show that switching the trigger off leaves the recorded
  // shortcut as it was.
  const Shortcut shortcut = preferences.hotKey().get();
  page().hotKeyBox()->click();
  settle();
  EXPECT_FALSE(preferences.isHotKeyEnabled().get());
  EXPECT_FALSE(page().recorder()->isEnabled());
  EXPECT_EQ(preferences.hotKey().get(), shortcut);
  // The double tap was switched off above and the shortcut has just followed, so no trigger is
  // left and the footer has to say so.
  EXPECT_EQ(footer().message()->text(), "Keep at least one way to start a correction.");

  page().doubleTapBox()->click();
  settle();
  EXPECT_TRUE(page().modifierPicker()->isEnabled());
  // Switching the trigger back on brings back Super, not the default Ctrl, because clearing the
  // box touched only the enabled setting.
  EXPECT_EQ(preferences.doubleTapModifier().get(), TapModifier::command);
}

TEST_F(TriggersPageTest, AChangeMadeElsewhereShowsAtOnce) {
  showWindow();
  walkTo(OnboardingPage::triggers);
  // Writes straight to the preferences, past the page's controls, as another part of the
  // application could. One settle() has to be enough for all three changes to show.
  preferences.setDoubleTapModifier(TapModifier::option);
  // Key 49 with these modifier bits has to read "Ctrl+Super+Space" in the recorder below, even
  // though the shortcut is switched off in the next line.
  preferences.setHotKey({49, 4096 | 256});
  preferences.setHotKeyEnabled(false);
  settle();
  EXPECT_EQ(page().modifierPicker()->currentText(), "Alt");
  EXPECT_EQ(capLabels(*page().doubleTapRow()), (std::vector<QString>{"Alt", "Alt"}));
  EXPECT_FALSE(page().hotKeyBox()->isChecked());
  EXPECT_FALSE(page().recorder()->isEnabled());
  EXPECT_EQ(page().recorder()->findChild<QPushButton*>()->text(), "Ctrl+Super+Space");
}

TEST_F(TriggersPageTest, TheRecorderRefusesABareKeyAndLeavingThePageEndsARecording) {
  showWindow();
  walkTo(OnboardingPage::triggers);
  const Shortcut before = preferences.hotKey().get();
  ShortcutRecorder* recorder = page().recorder();
  recorder->startRecording();
  settle();
  ASSERT_TRUE(recorder->isRecording());
  // Handed directly to the recorder, so the test does not depend on which widget has the keyboard
  // focus.
  QKeyEvent bare(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, 38, 0, 0, QStringLiteral("a"));
  recorder->handleKey(bare);
  settle();
  // A refused key must not end the recording: the user can go on and press a full combination, and
  // the stored shortcut stays untouched meanwhile.
  EXPECT_TRUE(recorder->isRecording()) << "a bare key is no shortcut";
  EXPECT_EQ(preferences.hotKey().get(), before);
  photograph("triggers-recording");

  // QPointer turns null when its object is destroyed, so it can be asked after the page is gone.
  // The plain recorder pointer must not be used from there on.
  QPointer<ShortcutRecorder> watched = recorder;
  footer().back()->click();
  settle();
  EXPECT_TRUE(watched.isNull()) << "the page, and its recording, are gone";
  EXPECT_EQ(preferences.hotKey().get(), before);
}

// A Wayland desktop as the probe would see it, with every adapter built,
// and what the page must say of it.
struct WaylandDesktopCase {
  // Serves as the end of the test's name and of the screenshot's name, so it has to be unique and
  // made of characters GoogleTest accepts in a name.
  const char* name;
  platform::SessionFacts facts;
  // Whether the double tap can work in this session; it decides if both the check box and the
  // modifier list are enabled.
  bool tapServed;
  QString doubleTapNote;
  QString hotKeyNote;
  // The row on what else does not work; none when everything does.
  std::optional<std::pair<QString, QString>> desktopRow;
};

class TriggersPageOnWaylandTest : public OnboardingTest, public ::testing::WithParamInterface<WaylandDesktopCase> {
 protected:
  // GetParam() is static and its value is set before the fixture is made, so it can be read here
  // although WithParamInterface is the second base class.
  TriggersPageOnWaylandTest() : OnboardingTest(Options{.session = testing::decidedWithEveryAdapter(GetParam().facts)}) {}
  TriggersPage& page() { return content<TriggersPage>(); }
};

TEST_P(TriggersPageOnWaylandTest, TheTriggersSayHowTheDesktopServesThemAndWhatElseDoesNotWork) {
  const auto& c = GetParam();
  showWindow();
  walkTo(OnboardingPage::triggers);
  EXPECT_EQ(page().doubleTapBox()->isEnabled(), c.tapServed);
  EXPECT_EQ(page().modifierPicker()->isEnabled(), c.tapServed);
  EXPECT_EQ(page().doubleTapRow()->note()->text(), c.doubleTapNote);
  // Not tied to tapServed: the shortcut stays available in both desktops, so a session without the
  // double tap still leaves the user one trigger.
  EXPECT_TRUE(page().hotKeyBox()->isEnabled());
  EXPECT_TRUE(page().recorder()->isEnabled());
  EXPECT_EQ(page().hotKeyRow()->note()->text(), c.hotKeyNote);
  if (c.desktopRow) {
    ASSERT_NE(page().desktopRow(), nullptr);
    QStringList labels;
    // The heading is one of several labels in the row, so all their texts are gathered and
    // searched. On a failure they are printed together, parted by a bar.
    for (const auto* label : page().desktopRow()->findChildren<QLabel*>()) labels << label->text();
    EXPECT_TRUE(labels.contains(c.desktopRow->first)) << labels.join(u'|').toStdString();
    EXPECT_EQ(page().desktopRow()->note()->text(), c.desktopRow->second);
  } else {
    EXPECT_EQ(page().desktopRow(), nullptr);
  }
  photograph(std::string("triggers-wayland-") + c.name);
}

// The two cases are opposites: GNOME without the extension has no double tap and needs a row on
// its limits, while sway serves the tap and has no such row. The function at the end names each
// test after its case.
INSTANTIATE_TEST_SUITE_P(
    Desktops, TriggersPageOnWaylandTest,
    ::testing::Values(
        WaylandDesktopCase{
            "gnome",
            testing::gnomeWithoutExtension(),
            false,
            QStringLiteral("The double tap needs an X11 session or sway; use the shortcut."),
            QStringLiteral("One key combination, pressed once. The shortcut is a GNOME custom keyboard shortcut that "
                           "runs \u201cquellmar --correct\u201d."),
            std::pair{QStringLiteral("On GNOME on Wayland"),
                      QStringLiteral("The cancel key on GNOME needs Quellmar for GNOME Shell; until then a "
                                     "Cancel button shows in a notification while Quellmar corrects. The overlay on "
                                     "GNOME needs Quellmar for GNOME Shell; corrections run without it. GNOME lets no "
                                     "application type keys "
                                     "into another, so a field that takes no accessibility edits is left as it is. "
                                     "GNOME gives the clipboard only to the window in front, so Quellmar never pastes "
                                     "a correction there.")}},
        WaylandDesktopCase{
            "sway",
            testing::swayWithEverything(),
            true,
            tapNote + QStringLiteral(" The double tap is heard through sway\u2019s key bindings."),
            QStringLiteral("One key combination, pressed once. The shortcut is bound in sway while Quellmar runs."),
            std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// GNOME runs the shortcut from its own settings: the page adds it there
// only when the user asks, and takes it out again.
// Made before the window that refers to it.
struct GnomeSettingsFake {
  platform::FakeDesktopShortcutSetting shortcut;
};

// Base classes are constructed in the order they are listed and destroyed in reverse, so the fake
// exists before the window gets its address and is still there when the window goes. A member of
// this class would be made too late.
class TriggersPageOnGnomeTest : private GnomeSettingsFake, public OnboardingTest {
 protected:
  TriggersPageOnGnomeTest()
      : OnboardingTest(Options{.session = testing::decidedWithEveryAdapter(testing::gnomeWithoutExtension()),
                               .desktopShortcut = &shortcut}) {}
  TriggersPage& page() { return content<TriggersPage>(); }
  QPushButton* button() { return page().bindingRow()->findChild<QPushButton*>(); }
  using GnomeSettingsFake::shortcut;
};

TEST_F(TriggersPageOnGnomeTest, AddsTheShortcutToGnomesSettingsOnlyWhenAsked) {
  showWindow();
  walkTo(OnboardingPage::triggers);
  ASSERT_NE(page().bindingRow(), nullptr);
  // Merely opening the page must not write to the desktop's settings, so the count is checked
  // before the first click.
  EXPECT_EQ(shortcut.adds, 0) << "added before the user asked";
  EXPECT_EQ(button()->text(), "Add to GNOME");
  EXPECT_EQ(page().bindingRow()->note()->text(),
            "GNOME runs the shortcut for Quellmar once it is in GNOME\u2019s keyboard settings. Quellmar adds it "
            "there only when you ask.");
  photograph("triggers-gnome-offer");

  button()->click();
  settle();
  EXPECT_TRUE(shortcut.isAdded().get());
  EXPECT_EQ(button()->text(), "Remove");
  EXPECT_EQ(page().bindingRow()->note()->text(),
            "The shortcut is in GNOME\u2019s keyboard settings as \u201cQuellmar: correct the text field\u201d. It goes "
            "when Quellmar no longer starts at login.");
  photograph("triggers-gnome-added");

  // The same button undoes what it did: its text follows isAdded(), so this second click removes
  // the shortcut and the offer comes back.
  button()->click();
  settle();
  EXPECT_FALSE(shortcut.isAdded().get());
  EXPECT_EQ(button()->text(), "Add to GNOME");
}

TEST_F(TriggersPageOnGnomeTest, AnAddGnomeRefusesSaysWhy) {
  showWindow();
  walkTo(OnboardingPage::triggers);
  // Set before the click so that the coming add fails. The error then replaces the usual note word
  // for word, and the button keeps offering to add because nothing was added.
  shortcut.nextError = "GNOME's keyboard settings cannot be changed.";
  button()->click();
  settle();
  EXPECT_FALSE(shortcut.isAdded().get());
  EXPECT_EQ(button()->text(), "Add to GNOME");
  EXPECT_EQ(page().bindingRow()->note()->text(), "GNOME's keyboard settings cannot be changed.");
}

// A wlroots desktop that lets no application bind keys: the page shows the
// line for its configuration and checks that the shortcut arrives.
// Made before the window that refers to them.
struct WlrootsDesktopFakes {
  // Gives key 49 a space on top of the plain layout, as the default shortcut uses that key and the
  // configuration line has to name it, as "space".
  platform::FakeKeyboardMap keyboard{[] {
    auto layout = platform::FakeKeyboardMap::qwerty();
    layout[49] = " ";
    return layout;
  }()};
  // Holds what the page wants called when the shortcut arrives, and is empty while no check is
  // running. Tests read it as a flag for whether presses are being caught.
  std::function<void()> catcher;
};

// The same order of base classes as for GNOME: the keyboard and the catcher must be there before
// the window is built with references to them, and must outlast it.
class TriggersPageOnWlrootsTest : private WlrootsDesktopFakes, public OnboardingTest {
 protected:
  TriggersPageOnWlrootsTest()
      : OnboardingTest(Options{.session = testing::decidedWithEveryAdapter(
                                   {.type = platform::SessionType::wayland, .desktopNames = {"Hyprland"}}),
                               .layout = &keyboard,
                               .catchCommandTriggers = [this](std::function<void()> caught) {
                                 catcher = std::move(caught);
                                 // Ending the subscription empties the catcher, so a test can see
                                 // from it whether the page has let go.
                                 return platform::Subscription([this] { catcher = nullptr; });
                               }}) {}
  TriggersPage& page() { return content<TriggersPage>(); }
  QPushButton* check() { return page().bindingRow()->findChild<QPushButton*>(); }
  using WlrootsDesktopFakes::catcher;
};

TEST_F(TriggersPageOnWlrootsTest, ShowsTheLineForTheShortcutAndChecksThatItArrives) {
  showWindow();
  walkTo(OnboardingPage::triggers);
  ASSERT_NE(page().bindingRow(), nullptr);
  EXPECT_TRUE(page().recorder()->isEnabled()) << "the shortcut of the line cannot be changed";
  const QString line = QStringLiteral("Add this line to the compositor\u2019s configuration and reload it:\n");
  // The line uses the compositor's names for the modifiers: Ctrl+Alt+Super+Space on the page
  // becomes Ctrl+Mod1+Mod4+space here.
  EXPECT_EQ(page().bindingRow()->note()->text(), line + "bindsym Ctrl+Mod1+Mod4+space exec quellmar --correct");
  // The line follows the shortcut.
  preferences.setHotKey({5, 0x1000 | 0x200});
  settle();
  EXPECT_EQ(page().bindingRow()->note()->text(), line + "bindsym Ctrl+Shift+g exec quellmar --correct");
  photograph("triggers-wlroots-line");

  check()->click();
  settle();
  ASSERT_TRUE(catcher) << "a press during the check would start a correction";
  // The button stays disabled while a check waits, so a second one cannot be started on top of it.
  EXPECT_FALSE(check()->isEnabled());
  EXPECT_EQ(page().bindingRow()->note()->text(),
            line + "bindsym Ctrl+Shift+g exec quellmar --correct\nPress the shortcut now.");
  // A copy, as the application calls it.
  const auto press = catcher;
  press();
  settle();
  EXPECT_FALSE(catcher) << "the check still catches presses after it ended";
  EXPECT_TRUE(check()->isEnabled());
  EXPECT_EQ(page().bindingRow()->note()->text(),
            line + "bindsym Ctrl+Shift+g exec quellmar --correct\nThe shortcut reached Quellmar.");
  photograph("triggers-wlroots-checked");
}

TEST_F(TriggersPageOnWlrootsTest, LeavingThePageEndsAWaitingCheck) {
  showWindow();
  walkTo(OnboardingPage::triggers);
  check()->click();
  settle();
  ASSERT_TRUE(catcher);
  walkTo(OnboardingPage::permissions);
  // Read without a settle() in between: the catcher has to be released by the time walkTo()
  // returns, or later presses would go to a page that is gone instead of starting a correction.
  EXPECT_FALSE(catcher) << "presses stay caught after the page went";
}

}  // namespace
}  // namespace quellmar::onboarding
