/*
 * Drives the history window as someone without a mouse or without sight would: by keyboard,
 * through Qt's accessible tree and over the accessibility bus. Each test records the same two
 * entries, opens the window and then acts on or reads what it shows. Focus, menus and closing take
 * effect through the event loop, so the tests wait for them with a time limit instead of checking
 * at once.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include "AccessibleTree.h"
#include "HistoryWindowFixture.h"
#include "history/ui/ExcerptView.h"
#include "history/ui/FilterMenuButton.h"
#include "history/ui/HistoryFilterBar.h"
#include "history/ui/HistoryRow.h"
#include "history/ui/NoteLine.h"
#include "platform/ui/LinkButton.h"

namespace quellmar::history_ui {
namespace {

using L = CorrectionLanguage;

using testing::AccessibleNode;
using testing::accessibleTree;

class HistoryAccessTest : public HistoryWindowTest {
 protected:
  void recordTwo() {
    // This entry has different texts and a note, so its row has two excerpts and a note line. The
    // other has equal texts and no note, which leaves it a single excerpt. Together they cover
    // both shapes of a row.
    Entry first = entry("org.example.Mail", u"teh cat", u"the cat");
    first.outcome.languages = {L::english};
    first.outcome.notes = {{.before = u"teh", .after = u"the"}};
    Entry second = entry("org.gnome.TextEditor", u"same", u"same");
    second.outcome.languages = {L::english};
    // Recorded first because the newest entry is shown on top: the Mail entry then becomes the
    // front row that the tests rely on.
    record(std::move(second));
    record(std::move(first));
  }
};

TEST_F(HistoryAccessTest, TabGoesThroughEveryControlInOrder) {
  recordTwo();
  showWindow();
  const std::vector<HistoryRow*> shown = rows();
  ASSERT_EQ(shown.size(), 2u);
  // Finds a button by its label within one row, since both rows have the same labels. The casts
  // give both returns one type, which the lambda needs.
  const auto named = [](QWidget* parent, const QString& text) {
    for (QPushButton* button : parent->findChildren<QPushButton*>())
      if (button->text() == text) return static_cast<QWidget*>(button);
    return static_cast<QWidget*>(nullptr);
  };
  const auto excerpts = [](HistoryRow* row) { return row->findChildren<ExcerptView*>(); };
  // Thirteen stops: three filter menus, five in the first row, three in the second and two buttons
  // of the view.
  const std::vector<QWidget*> expected{
      view().filterBar()->appMenu(),     view().filterBar()->changesMenu(),
      view().filterBar()->languageMenu(), named(shown[0], QStringLiteral("Copy")),
      named(shown[0], QStringLiteral("Report…")), excerpts(shown[0])[0],
      excerpts(shown[0])[1],             shown[0]->findChild<NoteLine*>(),
      named(shown[1], QStringLiteral("Copy")), named(shown[1], QStringLiteral("Report…")),
      excerpts(shown[1])[0],             view().changeButton(),
      view().clearButton()};
  view().filterBar()->appMenu()->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(QTest::qWaitFor([&] { return view().filterBar()->appMenu()->hasFocus(); }, 3000));
  // Starts with the menu that already has the focus, so that both lists share their indexes.
  std::vector<QWidget*> reached{QApplication::focusWidget()};
  for (std::size_t i = 1; i < expected.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    reached.push_back(QApplication::focusWidget());
  }
  // Compared after the whole walk, so a failure reports each wrong stop and not just the first.
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(reached[i], expected[i]) << "stop " << i << " reached " << (reached[i] ? reached[i]->metaObject()->className() : "nothing");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window().isVisible(); }, 3000));
}

TEST_F(HistoryAccessTest, AnExcerptIsSelectedAndCopiedFromTheKeyboard) {
  recordTwo();
  showWindow();
  ExcerptView* before = rows().front()->findChildren<ExcerptView*>().front();
  before->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(QTest::qWaitFor([&] { return before->hasFocus(); }, 3000));
  QTest::keyClick(before, Qt::Key_Home);
  QTest::keyClick(before, Qt::Key_Right, Qt::ShiftModifier);
  QTest::keyClick(before, Qt::Key_Right, Qt::ShiftModifier);
  QTest::keyClick(before, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(before->textCursor().selectedText(), QStringLiteral("teh"));
  QTest::keyClick(before, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("teh"));
  EXPECT_EQ(before->toPlainText(), QStringLiteral("teh cat")) << "a read-only excerpt";
  // The selection is still there, so in an editable field this key would replace "teh" with the
  // letter.
  QTest::keyClick(before, Qt::Key_X);
  EXPECT_EQ(before->toPlainText(), QStringLiteral("teh cat"));
}

TEST_F(HistoryAccessTest, SpaceOpensAMenuArrowsMoveAndEscapeCloses) {
  recordTwo();
  showWindow();
  FilterMenuButton* apps = view().filterBar()->appMenu();
  apps->setFocus(Qt::TabFocusReason);
  bool checked = false;
  // Queued before the key press, so that it runs even if the click on the button does not return
  // until the menu closes.
  QTimer::singleShot(0, [&] {
    QMenu* menu = apps->menu();
    // A failure here leaves just the lambda. The flag then stays false, and the wait after the key
    // press ends the test.
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 3000));
    QTest::keyClick(menu, Qt::Key_Down);
    EXPECT_NE(menu->activeAction(), nullptr);
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }, 3000));
    checked = true;
  });
  QTest::keyClick(apps, Qt::Key_Space);
  ASSERT_TRUE(QTest::qWaitFor([&] { return checked; }, 5000));
  // Moving through the menu and leaving it with Escape must not choose anything.
  EXPECT_EQ(view().filters(), HistoryFilters{});
}

TEST_F(HistoryAccessTest, EverythingHasANameAndSymbolsStayOutOfTheTree) {
  recordTwo();
  showWindow();
  choose(view().filterBar()->appMenu(), QStringLiteral("Mail"));
  // The tree is read once, after the choice, so it describes the window with the Mail row alone.
  const std::vector<AccessibleNode> tree = accessibleTree(&window());
  // A null description, the default, means that it is not compared. The empty literal passed for
  // the Changes menu is not null, so there the description has to be empty.
  const auto has = [&](QAccessible::Role role, const QString& name, const QString& description = {}) {
    return std::ranges::any_of(tree, [&](const AccessibleNode& node) {
      return node.role == role && node.name == name && (description.isNull() || node.description == description);
    });
  };
  ASSERT_FALSE(tree.empty());
  EXPECT_EQ(tree.front().name, QStringLiteral("Correction History"));
  // A menu's placeholder is its name, its choice its description.
  EXPECT_TRUE(has(QAccessible::ButtonMenu, QStringLiteral("App"), QStringLiteral("Mail")));
  EXPECT_TRUE(has(QAccessible::ButtonMenu, QStringLiteral("Changes"), QStringLiteral("")));
  EXPECT_TRUE(has(QAccessible::PushButton, QStringLiteral("Copy")));
  EXPECT_TRUE(has(QAccessible::PushButton, QStringLiteral("Clear")));
  EXPECT_TRUE(has(QAccessible::PushButton, QStringLiteral("Change…")));
  const auto rowNamed = std::ranges::find_if(tree, [](const AccessibleNode& node) { return node.name.startsWith(QStringLiteral("Mail, ")); });
  ASSERT_NE(rowNamed, tree.end());
  // recordTwo() sets no edit count, and the row's name goes by that number: it says nothing
  // changed although the two texts differ.
  EXPECT_TRUE(rowNamed->name.endsWith(QStringLiteral(", Nothing changed"))) << rowNamed->name.toStdString();
  EXPECT_TRUE(std::ranges::any_of(tree, [](const AccessibleNode& node) { return node.name == QStringLiteral("Before"); }));
  EXPECT_TRUE(std::ranges::any_of(tree, [](const AccessibleNode& node) { return node.name == QStringLiteral("After"); }));
  EXPECT_FALSE(std::ranges::any_of(tree, [](const AccessibleNode& node) { return node.role == QAccessible::Graphic; }))
      << "symbols are decoration";
  for (const AccessibleNode& node : tree) {
    const bool button = node.role == QAccessible::PushButton || node.role == QAccessible::ButtonMenu;
    // Runs over all nodes, so a button added later without a name fails here too.
    EXPECT_FALSE(button && node.name.isEmpty()) << "a button without a name";
  }
}

// What a screen reader meets: the same tree, read over AT-SPI by another
// program while this one keeps answering.
TEST_F(HistoryAccessTest, AScreenReaderSeesTheWindowOverTheAccessibilityBus) {
  recordTwo();
  showWindow();
  QString tree;
  // A fatal failure inside the helper returns only from the helper; this macro ends the test as
  // well, before an empty tree is searched.
  ASSERT_NO_FATAL_FAILURE(testing::readTreeOverTheBus(tree));
  EXPECT_TRUE(tree.contains(QStringLiteral("| Correction History |"))) << tree.left(2000).toStdString();
  EXPECT_TRUE(tree.contains(QStringLiteral("| Before |")));
  EXPECT_TRUE(tree.contains(QStringLiteral("| App |")));
  // No closing bar here, because the row's name goes on after the app.
  EXPECT_TRUE(tree.contains(QStringLiteral("| Mail, ")));
}

}  // namespace
}  // namespace quellmar::history_ui
