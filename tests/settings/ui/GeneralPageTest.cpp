/*
 * Drives the General settings page with simulated clicks and key events and compares what the page
 * shows with what the preferences and the stored defaults hold. Most tests follow one path: show
 * the window, act on a control, then read the preference, the stored key and the note under the
 * row. Some prepare the surroundings before the window opens, such as a combination held elsewhere
 * or the facts of a Wayland desktop. The Wayland suite repeats one test over several desktops,
 * passing their facts to the base fixture's constructor. Note texts are compared word for word in
 * many places, so a changed wording in the page has to be changed here too.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>

#include <fstream>

#include "SettingsWindowFixture.h"
#include "desktop/ui/ShortcutRecorder.h"
#include "settings/GeneralSettingsView.h"
#include "settings/SettingsLine.h"
#include "settings/SettingsNote.h"
#include "settings/SettingsSection.h"
#include "settings/SettingsSwitch.h"
#include "support/ProbedSessions.h"

namespace quellmar::settings {
namespace {

// Virtual key codes in the numbering that the stored shortcuts use. They are not Qt keys or native
// keycodes, so press() translates them before it builds an event.
constexpr std::uint32_t keyA = 0, keyS = 1, space = 49, escape = 53, f5 = 96;

// The tests on this fixture begin with the double tap on Ctrl and the shortcut
// Ctrl+Alt+Super+Space both switched on, and with Escape as the cancel key. Several expectations
// below rest on these starting values.
class GeneralPageTest : public SettingsWindowTest {
 protected:
  GeneralSettingsView& general() { return page<GeneralSettingsView>(SettingsTab::general); }
  // Finds a control by type among all descendants of the line, so a test needs no object name. The
  // index must exist: QList::at does not return null for one past the end.
  template <class Control>
  Control* control(SettingsLine* line, int index = 0) {
    return line->findChildren<Control*>().at(index);
  }
  // What the recorder does with a key pressed while it records.
  void press(ShortcutRecorder* recorder, std::uint32_t virtualKey, Qt::KeyboardModifiers modifiers = {}) {
    // Each press begins a recording of its own, so two presses in a row are two attempts and not
    // one sequence.
    recorder->startRecording();
    // The Qt key is deliberately unknown and only the native scan code carries the key. The
    // recorder therefore has to identify it by its position through the keyboard map, as it stores
    // virtual key codes.
    const QKeyEvent event(QEvent::KeyPress, Qt::Key_unknown, modifiers,
                          platform::FakeKeyboardMap::nativeKeycodeOf(virtualKey), 0, 0);
    // Handing the event over directly skips Qt's event delivery, so the result does not depend on
    // which widget has the focus.
    recorder->handleKey(event);
  }
  // The recorder's first button carries the name of the combination; its second one is the reset
  // button used further down.
  static QString shown(ShortcutRecorder* recorder) { return recorder->findChild<QPushButton*>()->text(); }
};

// Follows each control from the click to the stored key, with no apply step and no wait in
// between. The order matters: the switches go off first to show what stays visible, then the
// double tap goes on again so that its picker can be used.
TEST_F(GeneralPageTest, EverySwitchAndThePickerStoreTheirKeyAtOnce) {
  showWindow();
  struct Case {
    SettingsLine* line;
    const char* key;
  };
  const Case switches[] = {
      {general().doubleTapLine(), "doubleTapEnabled"},
      {general().hotKeyLine(), "hotKeyEnabled"},
  };
  for (const Case& c : switches) {
    auto* toggle = control<SettingsSwitch>(c.line);
    // The click only toggles, so a switch that began in the off position would store true and make
    // the next expectation misleading. Hence an assertion and not an expectation.
    ASSERT_TRUE(toggle->isChecked()) << c.key;
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(stored(c.key), platform::DefaultsValue::boolean(false)) << c.key;
    EXPECT_FALSE(toggle->isChecked());
  }
  // Off, the picker keeps and shows its modifier, and the note still names it.
  auto* modifier = control<QComboBox>(general().doubleTapLine());
  // Switching off disables the picker but must not clear it, or the user's choice would be lost on
  // switching on again.
  EXPECT_FALSE(modifier->isEnabled());
  EXPECT_EQ(modifier->currentText(), QStringLiteral("Ctrl"));
  EXPECT_TRUE(general().doubleTapLine()->note()->text().startsWith(QStringLiteral("Tap Ctrl twice")));
  // With the shortcut off the recorder is off too, its note kept.
  EXPECT_FALSE(general().hotKeyRecorder()->isEnabled());
  EXPECT_EQ(general().hotKeyLine()->note()->text(), QStringLiteral("Press Ctrl+Alt+Super+Space."));

  // A second click brings the double tap back, since the picker follows its switch.
  QTest::mouseClick(control<SettingsSwitch>(general().doubleTapLine()), Qt::LeftButton);
  ASSERT_TRUE(modifier->isEnabled());
  // Picker positions with the names stored for them. Position 0 comes last on purpose: it leaves
  // "command" chosen, which the page calls Super, and the note checked after the loop must name
  // that one.
  const std::pair<int, const char*> choices[] = {{1, "option"}, {3, "shift"}, {0, "command"}};
  for (const auto& [index, name] : choices) {
    modifier->setCurrentIndex(index);
    // QComboBox emits activated only when a user picks an entry, not for setCurrentIndex, so the
    // test emits it by hand. Both steps are needed: the first changes the shown entry, the second
    // reports it as a choice.
    Q_EMIT modifier->activated(index);
    EXPECT_EQ(stored("doubleTapModifier"), platform::DefaultsValue::string(name));
  }
  EXPECT_EQ(general().doubleTapLine()->note()->text(),
            QStringLiteral("Tap Super twice, quickly, with no other key or click in between."));
  modifier->setCurrentIndex(3);
  Q_EMIT modifier->activated(3);
  // Shift gets a warning in place of the usual instruction, so the note depends on the modifier in
  // more than its name.
  EXPECT_EQ(general().doubleTapLine()->note()->text(),
            QStringLiteral("You press Shift for every capital letter, so this fires by accident more often than the "
                           "others."));
  photograph("general-shift");
}

// The two recorders share a type but not their rules. The shortcut refuses a key without a
// modifier, as it would otherwise take that key from ordinary typing, while the cancel key accepts
// one.
TEST_F(GeneralPageTest, TheShortcutNeedsAModifierWhileTheCancelKeyTakesABareKey) {
  showWindow();
  ShortcutRecorder* shortcut = general().hotKeyRecorder();
  ShortcutRecorder* cancel = general().cancelKeyRecorder();
  press(shortcut, keyA);
  EXPECT_TRUE(shortcut->isRecording()) << "a bare letter is ignored and the recording goes on";
  // The default in numbers: 6400 = 4096 (Ctrl) + 2048 (Alt) + 256 (Super), together with the space
  // key.
  EXPECT_EQ(preferences().hotKey().get(), (Shortcut{space, 6400}));
  // Escape without a modifier ends the recording here and leaves the stored shortcut alone; it is
  // not recorded as the new combination.
  press(shortcut, escape);
  EXPECT_FALSE(shortcut->isRecording()) << "Escape ends it";
  EXPECT_EQ(preferences().hotKey().get(), (Shortcut{space, 6400}));
  press(shortcut, keyS, Qt::ControlModifier | Qt::AltModifier);
  // Qt's modifier flags are turned into the stored mask, here 4096 | 2048 = 6144, the number
  // expected under "hotKeyModifiers" below.
  EXPECT_EQ(preferences().hotKey().get(), (Shortcut{keyS, 4096 | 2048}));
  EXPECT_EQ(stored("hotKeyCode"), platform::DefaultsValue::integer(keyS));
  EXPECT_EQ(stored("hotKeyModifiers"), platform::DefaultsValue::integer(6144));
  EXPECT_EQ(general().hotKeyLine()->note()->text(), QStringLiteral("Press Ctrl+Alt+S."));

  press(cancel, f5);
  // A bare key is stored with a modifier mask of 0.
  EXPECT_EQ(preferences().cancelKey().get(), (Shortcut{f5, 0}));
  EXPECT_EQ(stored("cancelKeyCode"), platform::DefaultsValue::integer(f5));
  EXPECT_EQ(general().cancelKeyLine()->note()->text(),
            QStringLiteral("Press F5 to cancel a running correction. Claimed only while a correction is running, so a "
                           "bare key is safe here."));
  EXPECT_EQ(shown(cancel), QStringLiteral("F5"));
  // Reset puts Escape back, and then offers itself no more.
  auto* reset = cancel->findChildren<QPushButton*>().at(1);
  ASSERT_TRUE(reset->isVisible());
  QTest::mouseClick(reset, Qt::LeftButton);
  EXPECT_EQ(preferences().cancelKey().get(), (Shortcut{escape, 0}));
  EXPECT_FALSE(reset->isVisible());
  photograph("general-shortcuts");
}

// A cancel key equal to the shortcut could never cancel: both claim one key.
TEST_F(GeneralPageTest, NeitherRecorderTakesTheOthersCombination) {
  showWindow();
  press(general().hotKeyRecorder(), f5, Qt::ControlModifier);
  // The rest of the test depends on this combination being in place, so it stops here if the first
  // recording was not taken.
  ASSERT_EQ(preferences().hotKey().get(), (Shortcut{f5, 4096}));

  // Key and modifiers both match the shortcut. The refusal must leave three things consistent: the
  // stored key, the name on the recorder, and a red note that gives the reason.
  press(general().cancelKeyRecorder(), f5, Qt::ControlModifier);
  EXPECT_EQ(preferences().cancelKey().get(), (Shortcut{escape, 0})) << "refused";
  EXPECT_EQ(shown(general().cancelKeyRecorder()), QStringLiteral("Escape"));
  EXPECT_EQ(general().cancelKeyLine()->note()->text(),
            QStringLiteral("Ctrl+F5 is the keyboard shortcut, so it cannot also cancel."));
  EXPECT_EQ(general().cancelKeyLine()->note()->role(), ui::ColorRole::red);
  photograph("general-refused");

  // The same key without Ctrl differs in its modifiers alone, {f5, 0} against {f5, 4096}, and that
  // is enough to be accepted. Taking it also clears the refusal from the note.
  press(general().cancelKeyRecorder(), f5);
  EXPECT_EQ(preferences().cancelKey().get(), (Shortcut{f5, 0})) << "another combination is taken";
  EXPECT_EQ(general().cancelKeyLine()->note()->role(), ui::ColorRole::secondary) << "and the note is back";

  // From the shortcut's side.
  preferences().setCancelKey({keyS, 4096});
  // The cancel key was set to Ctrl+S through the preferences, not the recorder, so the shortcut's
  // recorder has to compare with the current value. The refusal keeps Ctrl+F5.
  press(general().hotKeyRecorder(), keyS, Qt::ControlModifier);
  EXPECT_EQ(preferences().hotKey().get(), (Shortcut{f5, 4096}));
  EXPECT_EQ(general().hotKeyLine()->note()->text(),
            QStringLiteral("Ctrl+S is the cancel key, so it cannot also start a correction."));
}

// Another program holds the combination: the application says so, and the
// page shows the shortcut stored.
TEST_F(GeneralPageTest, AShortcutHeldByAnotherProgramIsKeptAndReported) {
  // The combination is taken before the window opens, so the press below meets a key that is
  // already held.
  hotKeys.holdElsewhere({f5, 4096});
  showWindow();
  press(general().hotKeyRecorder(), f5, Qt::ControlModifier);
  // Being held elsewhere does not undo the recording: the preference keeps the user's choice, and
  // the failure is reported separately through the engine's message.
  EXPECT_EQ(preferences().hotKey().get(), (Shortcut{f5, 4096}));
  EXPECT_EQ(shown(general().hotKeyRecorder()), QStringLiteral("Ctrl+F5"));
  // The message may arrive after the press has returned, so the test lets events run for up to
  // three seconds. The assertion also protects the dereference below from an empty optional.
  ASSERT_TRUE(QTest::qWaitFor([&] { return model->engine().lastMessage().get().has_value(); }, 3000));
  EXPECT_EQ(*model->engine().lastMessage().get(), u"Ctrl+F5 is already used by another app.");
}

// The desktop entry in the autostart folder decides what the switch shows. Each click is therefore
// checked against the file as well as the switch, and the last part makes writing the file
// impossible.
TEST_F(GeneralPageTest, TheLoginSwitchShowsWhatTheAutostartFolderHolds) {
  showWindow();
  SettingsSwitch* login = general().launchAtLoginSwitch();
  QTest::mouseClick(login, Qt::LeftButton);
  const auto entry = home.path() / "autostart" / "dev.kestrov.quellmar.desktop";
  EXPECT_TRUE(std::filesystem::exists(entry));
  EXPECT_TRUE(login->isChecked());
  QTest::mouseClick(login, Qt::LeftButton);
  EXPECT_FALSE(std::filesystem::exists(entry));
  EXPECT_FALSE(login->isChecked());

  // A folder that cannot be written: the switch falls back to what is on disk.
  std::filesystem::remove_all(home.path() / "autostart");
  // A plain file now stands where the folder belongs, so no entry can be created below it. The old
  // folder had to go first, since a directory cannot be opened for writing; the temporary stream
  // is closed before the click follows.
  std::ofstream(home.path() / "autostart") << "not a folder";
  QTest::mouseClick(login, Qt::LeftButton);
  // The click asked for on, but nothing could be written. Both the switch and the preference must
  // end as off, or the page would promise a start that does not happen.
  EXPECT_FALSE(login->isChecked());
  EXPECT_EQ(preferences().launchAtLogin().get(), LaunchAtLogin::off);
}

// Builds two pages side by side without the window, differing only in the update object. With a
// null pointer the row for update checks is left out, and with it the divider that would separate
// two rows.
TEST_F(GeneralPageTest, WithoutUpdateChecksTheAppSectionHoldsOneRow) {
  GeneralSettingsView without(preferences(), nullptr, &layout, platform::SessionCapabilities::x11());
  GeneralSettingsView with(preferences(), updates.get(), &layout, platform::SessionCapabilities::x11());
  // The application's section is the first one created in the view, and findChildren lists direct
  // children in that order.
  const auto appSection = [](GeneralSettingsView& view) { return view.findChildren<SettingsSection*>().front(); };
  EXPECT_EQ(appSection(without)->rows().size(), 1u);
  EXPECT_TRUE(appSection(without)->visibleDividers().empty());
  ASSERT_EQ(appSection(with)->rows().size(), 2u);
  // The second row exists only in the page with updates; the size assertion above keeps this index
  // in range.
  auto* checks = appSection(with)->rows()[1]->findChild<SettingsSwitch*>();
  ASSERT_NE(checks, nullptr);
  // The expected values come from the objects themselves, so the test does not depend on whether
  // checking starts on or off. After the click, the update object and the stored key must agree
  // with the switch.
  EXPECT_EQ(checks->isChecked(), updates->checksAutomatically().get());
  checks->click();
  EXPECT_EQ(updates->checksAutomatically().get(), checks->isChecked());
  EXPECT_EQ(stored("checksForUpdates"), platform::DefaultsValue::boolean(checks->isChecked()));
}

// A Wayland desktop as the probe would see it, with every adapter built,
// and what the page must say of it.
struct WaylandDesktopCase {
  // Becomes part of the test's name and of the photograph's name, so it has to be unique and made
  // of letters and digits, as GoogleTest asks of parameter names.
  const char* name;
  platform::SessionFacts facts;
  // Holds for the switch and the picker together: where the double tap is not served, both are
  // disabled.
  bool tapServed;
  QString doubleTapNote;
  // The full note for the default shortcut. Its first sentence names the keys and the rest
  // describes the desktop; the test relies on that split at the first full stop.
  QString hotKeyNote;
  bool cancelKeyServed;
  QString cancelKeyNote;
  // Title and note of each desktop line from top to bottom; the comparison includes their order
  // and number.
  std::vector<std::pair<QString, QString>> desktopLines;
};

class GeneralPageOnWaylandTest : public SettingsWindowTest, public ::testing::WithParamInterface<WaylandDesktopCase> {
 protected:
  // GetParam is static and GoogleTest sets the parameter before it constructs the fixture, so it
  // can already be used here, in the argument for the first base class.
  GeneralPageOnWaylandTest() : SettingsWindowTest(testing::decidedWithEveryAdapter(GetParam().facts)) {}
  GeneralSettingsView& general() { return page<GeneralSettingsView>(SettingsTab::general); }
};

TEST_P(GeneralPageOnWaylandTest, EachRowSaysHowTheDesktopServesItAndTurnsOffWhatItCannot) {
  const auto& c = GetParam();
  showWindow(SettingsTab::general);
  auto* tapSwitch = general().doubleTapLine()->findChild<SettingsSwitch*>();
  EXPECT_EQ(tapSwitch->isEnabled(), c.tapServed);
  EXPECT_EQ(general().doubleTapLine()->findChild<QComboBox*>()->isEnabled(), c.tapServed);
  EXPECT_EQ(general().doubleTapLine()->note()->text(), c.doubleTapNote);
  // The shortcut recorder is expected to be enabled on every desktop listed, so the cases have no
  // field for it.
  EXPECT_TRUE(general().hotKeyRecorder()->isEnabled());
  EXPECT_EQ(general().hotKeyLine()->note()->text(), c.hotKeyNote);
  EXPECT_EQ(general().cancelKeyRecorder()->isEnabled(), c.cancelKeyServed);
  EXPECT_EQ(general().cancelKeyLine()->note()->text(), c.cancelKeyNote);
  std::vector<std::pair<QString, QString>> lines;
  for (auto* line : general().desktopLines()) lines.emplace_back(line->title(), line->note()->text());
  EXPECT_EQ(lines, c.desktopLines);
  // A recorded shortcut keeps the desktop's words under it.
  general().hotKeyRecorder()->startRecording();
  // Built like the event in press(), which belongs to the other fixture: unknown Qt key, scan code
  // from the keyboard map.
  const QKeyEvent f5Press(QEvent::KeyPress, Qt::Key_unknown, Qt::ControlModifier,
                          platform::FakeKeyboardMap::nativeKeycodeOf(f5), 0, 0);
  general().hotKeyRecorder()->handleKey(f5Press);
  // Cuts the first sentence off the expected note and looks for the remainder. For sway, "Press
  // Ctrl+Alt+Super+Space." goes and " The shortcut is bound in sway while Quellmar runs." must
  // still end the note after Ctrl+F5 is recorded.
  EXPECT_TRUE(general().hotKeyLine()->note()->text().endsWith(c.hotKeyNote.mid(c.hotKeyNote.indexOf(u'.') + 1)));
  photograph(std::string("general-wayland-") + c.name);
}

// The cancel key's note without any word about the desktop. An X11 session shows exactly this; the
// sway and KDE cases append their own sentence.
const QString cancelKeyOwn = QStringLiteral(
    "Press Escape to cancel a running correction. Claimed only while a correction is running, so a bare key is safe "
    "here.");

// The cases differ in what they serve: GNOME without its extension has neither double tap nor
// cancel key, sway has both, and KDE has the cancel key but no double tap. The KDE facts list data
// control and layer shell but no means of typing keys, so its pasting note promises the clipboard
// and not the keystrokes.
INSTANTIATE_TEST_SUITE_P(
    Desktops, GeneralPageOnWaylandTest,
    ::testing::Values(
        WaylandDesktopCase{
            "gnome",
            testing::gnomeWithoutExtension(),
            false,
            QStringLiteral("The double tap needs an X11 session or sway; use the shortcut."),
            QStringLiteral("Press Ctrl+Alt+Super+Space. The shortcut is a GNOME custom keyboard shortcut that runs "
                           "\u201cquellmar --correct\u201d."),
            false,
            QStringLiteral("The cancel key on GNOME needs Quellmar for GNOME Shell; until then a Cancel button "
                           "shows in a notification while Quellmar corrects."),
            {{QStringLiteral("Overlay"),
              QStringLiteral("The overlay on GNOME needs Quellmar for GNOME Shell; corrections run without it.")},
             {QStringLiteral("Pasting"),
              QStringLiteral("GNOME lets no application type keys into another, so a field that takes no "
                             "accessibility edits is left as it is. GNOME gives the clipboard only to the window in "
                             "front, so Quellmar never pastes a correction there.")}}},
        WaylandDesktopCase{
            "sway",
            testing::swayWithEverything(),
            true,
            QStringLiteral("Tap Ctrl twice, quickly, with no other key or click in between. The double tap is heard "
                           "through sway\u2019s key bindings."),
            QStringLiteral("Press Ctrl+Alt+Super+Space. The shortcut is bound in sway while Quellmar runs."),
            true,
            cancelKeyOwn + QStringLiteral(" The cancel key is bound in sway while a correction runs."),
            {{QStringLiteral("Overlay"),
              QStringLiteral("The overlay is drawn above the field, placed from sway\u2019s window positions.")},
             {QStringLiteral("Pasting"),
              QStringLiteral("Pastes are typed through the compositor\u2019s virtual keyboard. The clipboard is saved "
                             "and put back through the compositor\u2019s data control.")}}},
        // KWin hides its fake input from a program its desktop entry does not name.
        WaylandDesktopCase{
            "kdeNotInstalled",
            {.type = platform::SessionType::wayland,
             .desktopNames = {"KDE"},
             .waylandGlobals = {std::string(platform::wayland_globals::dataControl),
                                std::string(platform::wayland_globals::layerShell)},
             .busNames = {std::string(platform::bus_names::kdeGlobalAccel), std::string(platform::bus_names::kwin)}},
            false,
            QStringLiteral("The double tap needs an X11 session or sway; use the shortcut."),
            QStringLiteral("Press Ctrl+Alt+Super+Space. The shortcut is registered with KDE\u2019s global shortcuts."),
            true,
            cancelKeyOwn +
                QStringLiteral(" The cancel key is registered with KDE\u2019s global shortcuts while a correction runs."),
            {{QStringLiteral("Overlay"),
              QStringLiteral("The overlay is drawn above the field, placed from KWin\u2019s window positions.")},
             {QStringLiteral("Pasting"),
              QStringLiteral("KWin lets Quellmar type keys only when it runs as installed, from its desktop entry, so "
                             "a field that takes no accessibility edits is left as it is. The clipboard is saved and "
                             "put back through the compositor\u2019s data control.")}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The counterpart to the Wayland cases: the default fixture yields no desktop lines, and the
// cancel key's note stands without an added sentence.
TEST_F(GeneralPageTest, AnX11SessionShowsNoDesktopSection) {
  showWindow(SettingsTab::general);
  EXPECT_TRUE(general().desktopLines().empty());
  EXPECT_EQ(general().cancelKeyLine()->note()->text(), cancelKeyOwn);
}

}  // namespace
}  // namespace quellmar::settings
