#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "OnboardingFixture.h"
#include "desktop/ui/ShortcutRecorder.h"
#include "onboarding/TriggerRow.h"
#include "onboarding/TriggersPage.h"
#include "support/ProbedSessions.h"

namespace quellmar::onboarding {
namespace {

const QString tapNote = QStringLiteral("Tap it twice, quickly, with no other key or click in between.");
const QString shiftNote =
    QStringLiteral("You press Shift for every capital letter, so this fires by accident more often than the others.");

std::vector<QString> capLabels(const TriggerRow& row) {
  std::vector<QString> labels;
  for (const Keycap& cap : std::get<std::vector<Keycap>>(row.keys())) labels.push_back(cap.label);
  return labels;
}

class TriggersPageTest : public OnboardingTest {
 protected:
  TriggersPage& page() { return content<TriggersPage>(); }
  void choose(const QString& label) {
    QComboBox* picker = page().modifierPicker();
    const int index = picker->findText(label);
    ASSERT_GE(index, 0) << label.toStdString();
    picker->setCurrentIndex(index);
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
  EXPECT_EQ(page().recorder()->findChild<QPushButton*>()->text(), "Ctrl+Alt+Super+Space");
  QStringList items;
  for (int i = 0; i < page().modifierPicker()->count(); ++i) items << page().modifierPicker()->itemText(i);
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
  EXPECT_EQ(preferences.doubleTapModifier().get(), TapModifier::command);

  const Shortcut shortcut = preferences.hotKey().get();
  page().hotKeyBox()->click();
  settle();
  EXPECT_FALSE(preferences.isHotKeyEnabled().get());
  EXPECT_FALSE(page().recorder()->isEnabled());
  EXPECT_EQ(preferences.hotKey().get(), shortcut);
  EXPECT_EQ(footer().message()->text(), "Keep at least one way to start a correction.");

  page().doubleTapBox()->click();
  settle();
  EXPECT_TRUE(page().modifierPicker()->isEnabled());
  EXPECT_EQ(preferences.doubleTapModifier().get(), TapModifier::command);
}

TEST_F(TriggersPageTest, AChangeMadeElsewhereShowsAtOnce) {
  showWindow();
  walkTo(OnboardingPage::triggers);
  preferences.setDoubleTapModifier(TapModifier::option);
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
  QKeyEvent bare(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, 38, 0, 0, QStringLiteral("a"));
  recorder->handleKey(bare);
  settle();
  EXPECT_TRUE(recorder->isRecording()) << "a bare key is no shortcut";
  EXPECT_EQ(preferences.hotKey().get(), before);
  photograph("triggers-recording");

  QPointer<ShortcutRecorder> watched = recorder;
  footer().back()->click();
  settle();
  EXPECT_TRUE(watched.isNull()) << "the page, and its recording, are gone";
  EXPECT_EQ(preferences.hotKey().get(), before);
}

// A Wayland desktop as the probe would see it, with every adapter built,
// and what the page must say of it.
struct WaylandDesktopCase {
  const char* name;
  platform::SessionFacts facts;
  bool tapServed;
  QString doubleTapNote;
  QString hotKeyNote;
  // The row on what else does not work; none when everything does.
  std::optional<std::pair<QString, QString>> desktopRow;
};

class TriggersPageOnWaylandTest : public OnboardingTest, public ::testing::WithParamInterface<WaylandDesktopCase> {
 protected:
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
  EXPECT_TRUE(page().hotKeyBox()->isEnabled());
  EXPECT_TRUE(page().recorder()->isEnabled());
  EXPECT_EQ(page().hotKeyRow()->note()->text(), c.hotKeyNote);
  if (c.desktopRow) {
    ASSERT_NE(page().desktopRow(), nullptr);
    QStringList labels;
    for (const auto* label : page().desktopRow()->findChildren<QLabel*>()) labels << label->text();
    EXPECT_TRUE(labels.contains(c.desktopRow->first)) << labels.join(u'|').toStdString();
    EXPECT_EQ(page().desktopRow()->note()->text(), c.desktopRow->second);
  } else {
    EXPECT_EQ(page().desktopRow(), nullptr);
  }
  photograph(std::string("triggers-wayland-") + c.name);
}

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

}  // namespace
}  // namespace quellmar::onboarding
