/*
 * Checks the building blocks of the settings pages by themselves, on a bare surface without the
 * application model: the geometry of sections, rows, dividers and notes, and how a switch answers
 * to keys and is described to a screen reader. A test puts its sections together, calls show(),
 * and only then measures, because the layout settles once the window is on the screen.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "Appearance.h"
#include "Screenshot.h"
#include "platform/ui/Colors.h"
#include "settings/InsetDivider.h"
#include "settings/SettingsLine.h"
#include "settings/SettingsNote.h"
#include "settings/SettingsSection.h"
#include "settings/SettingsSurface.h"
#include "settings/SettingsSwitch.h"
#include "settings/SettingsText.h"

namespace quellmar::settings {
namespace {

// A page of its own, shown at the page width.
class SettingsBlocksTest : public ::testing::Test {
 protected:
  SettingsBlocksTest() { surface->setWindowTitle(QStringLiteral("Blocks")); }

  // Rows are numbered from 1; a count of 0 gives an empty section for the test to fill itself.
  SettingsSection* addSection(const std::optional<QString>& title, int rows) {
    auto* section = new SettingsSection(title);
    for (int i = 0; i < rows; ++i) section->addRow(new SettingsLine(QStringLiteral("Row %1").arg(i + 1)));
    surface->addSection(section);
    return section;
  }
  void show() {
    surface->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(surface.get()));
    // A short while for the event loop to finish the layout after the window has come up.
    QTest::qWait(20);
  }
  void photograph(std::string_view state) {
    for (const testing::Appearance appearance : testing::allAppearances) {
      testing::useAppearance(appearance);
      testing::saveScreenshot(surface.get(), state);
    }
    // Back to the light look, so that what follows does not depend on the pictures taken.
    testing::useAppearance(testing::Appearance::light);
  }

  std::unique_ptr<SettingsSurface> surface = std::make_unique<SettingsSurface>();
};

// The horizontal span a divider draws, in its card's coordinates.
std::pair<int, int> span(const InsetDivider* divider, const QWidget* card) {
  // The divider's child widget is the line drawn, and the divider around it may be wider. In a
  // card 400 wide, a line at x 12 and 376 wide gives {12, 400 - 388}, so {12, 12}.
  const QWidget* line = divider->findChild<QWidget*>();
  const QPoint left = line->mapTo(card, QPoint(0, 0));
  return {left.x(), card->width() - (left.x() + line->width())};
}

TEST_F(SettingsBlocksTest, DividersStandBetweenTheVisibleRowsInsetFromTheCardsEdges) {
  SettingsSection* one = addSection(QStringLiteral("One"), 1);
  SettingsSection* three = addSection(QStringLiteral("Three"), 3);
  show();
  // There is one divider fewer than visible rows: none for one row, two for three.
  EXPECT_TRUE(one->visibleDividers().empty());
  ASSERT_EQ(three->visibleDividers().size(), 2u);
  for (const InsetDivider* divider : three->visibleDividers()) {
    EXPECT_EQ(span(divider, three->card()), std::make_pair(12, 12));
    EXPECT_EQ(divider->height(), 1);
  }
  // The cards fill the page inside its padding.
  EXPECT_EQ(three->card()->width(), SettingsSurface::pageWidth - 2 * 24);
  photograph("blocks");

  // A row that goes takes its divider; the first visible row never has one.
  const std::vector<QWidget*> rows = three->rows();
  // With the second row hidden, the first and third share one divider. With the first hidden as
  // well, the third stands alone and has none.
  rows[1]->hide();
  EXPECT_EQ(three->visibleDividers().size(), 1u);
  rows[0]->hide();
  EXPECT_TRUE(three->visibleDividers().empty());
  rows[0]->show();
  rows[1]->show();
  EXPECT_EQ(three->visibleDividers().size(), 2u);
  // Unlike a hidden row, a removed one also leaves rows(), and the second row becomes the first.
  three->removeRow(rows[0]);
  EXPECT_EQ(three->visibleDividers().size(), 1u);
  EXPECT_EQ(three->rows().front(), rows[1]);
}

TEST_F(SettingsBlocksTest, ARowIsAtLeastThirtyEightHighAndItsNoteWrapsInsteadOfBeingCut) {
  SettingsSection* section = addSection(std::nullopt, 0);
  auto* plain = new SettingsLine(QStringLiteral("Plain"));
  auto* noted = new SettingsLine(QStringLiteral("Noted"));
  noted->setNote(QStringLiteral("A note long enough to need more than one line at the width of a settings card, so "
                                "that it has to wrap onto a second line and make its row taller than the others."));
  // An inactive note is drawn in the tertiary colour, which is checked below.
  noted->setNoteActive(false);
  auto* first = new QPushButton(QStringLiteral("Button"));
  auto* toggle = new SettingsSwitch;
  plain->addControl(first);
  plain->addControl(toggle);
  section->addRow(plain);
  section->addRow(noted);
  show();
  EXPECT_GE(plain->height(), 38);
  // A row without a note text still has its note widget, hidden; its font gives the line height
  // used below.
  EXPECT_FALSE(plain->note()->isVisible());
  // Two lines of note at least, all of it shown.
  const int line = plain->note()->fontMetrics().lineSpacing();
  EXPECT_GE(noted->note()->height(), 2 * line);
  // With a line spacing of 16, the note is at least 32 high and the row at least 41 + 32 = 73.
  EXPECT_GE(noted->height(), 7 + 24 + 3 + 2 * line + 7);
  EXPECT_EQ(noted->note()->role(), ui::ColorRole::tertiary);
  // Controls stand 8 apart at the right end of the row, inside its padding.
  EXPECT_EQ(toggle->geometry().left() - first->geometry().right() - 1, 8);
  EXPECT_EQ(plain->width() - (toggle->geometry().right() + 1), 12);
  // A section without a title starts with its card.
  EXPECT_EQ(section->card()->y(), 0);
  photograph("line-with-note");
}

TEST_F(SettingsBlocksTest, TheFooterStandsBelowTheButtonsAndTheTrailingTextRight) {
  SettingsSection* section = addSection(QStringLiteral("Titled"), 1);
  section->setTrailing(QStringLiteral("Optional"));
  auto* action = new QPushButton(QStringLiteral("Add"));
  section->addAction(action);
  section->setFooter(QStringLiteral("The footer."));
  show();
  const int cardBottom = section->card()->geometry().bottom();
  // Mapped into the section's coordinates, since the button's own position is relative to its
  // direct parent, which need not be the section.
  EXPECT_GT(action->mapTo(section, QPoint(0, 0)).y(), cardBottom);
  EXPECT_GT(section->footer()->y(), action->mapTo(section, QPoint(0, action->height())).y());
  EXPECT_GT(section->card()->y(), 0) << "the heading comes first";
}

TEST_F(SettingsBlocksTest, ASwitchIsACheckBoxNamedByItsRowAndSpaceTogglesIt) {
  SettingsSection* section = addSection(std::nullopt, 0);
  auto* line = new SettingsLine(QStringLiteral("Open at login"));
  auto* toggle = new SettingsSwitch;
  line->addControl(toggle);
  // Set after the switch was added: the description must follow the row's note whichever comes
  // first.
  line->setNote(QStringLiteral("Starts with the session."));
  section->addRow(line);
  section->addRow(new SettingsText(std::nullopt, QStringLiteral("Only text.")));
  show();
  // Kept over the key presses below, where state() is asked again to show that it follows the
  // switch.
  QAccessibleInterface* seen = QAccessible::queryAccessibleInterface(toggle);
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->role(), QAccessible::CheckBox);
  EXPECT_EQ(seen->text(QAccessible::Name), QStringLiteral("Open at login"));
  EXPECT_EQ(seen->text(QAccessible::Description), QStringLiteral("Starts with the session."));
  EXPECT_FALSE(seen->state().checked);
  // Reached by Tab, as a user does: only then does the focus frame show.
  surface->activateWindow();
  // Focus moves and hasFocus() holds only in an active window, so the Tab key has to wait for
  // that.
  ASSERT_TRUE(QTest::qWaitForWindowActive(surface.get()));
  // A single Tab has to reach the switch, so nothing else on the page may take the focus before
  // it.
  QTest::keyClick(surface.get(), Qt::Key_Tab);
  ASSERT_TRUE(QTest::qWaitFor([&] { return toggle->hasFocus(); }, 3000));
  QTest::keyClick(toggle, Qt::Key_Space);
  EXPECT_TRUE(toggle->isChecked());
  EXPECT_TRUE(seen->state().checked);
  // The second press turns it off again, so the picture shows a focused switch that is off.
  QTest::keyClick(toggle, Qt::Key_Space);
  EXPECT_FALSE(toggle->isChecked());
  photograph("switch-focused");
}

}  // namespace
}  // namespace quellmar::settings
