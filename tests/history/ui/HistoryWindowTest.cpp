/*
 * Checks the history window as a whole: its empty states, placement, filters, clearing, and how
 * its list keeps and builds rows. Tests record entries through the fixture, before or after
 * showing the window, and read the result from the view's widgets, often straight after the call,
 * so the view has to follow the history without waiting for the event loop. Time moves when a test
 * changes `now`. Counts such as "2 of 7" come from the entries in recordSeven(), so changing those
 * means changing the numbers here.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>

#include "HistoryWindowFixture.h"
#include "history/ui/EmptyHistoryView.h"
#include "history/ui/FilterMenuButton.h"
#include "history/ui/HistoryFilterBar.h"
#include "history/ui/HistoryList.h"
#include "history/ui/HistoryRow.h"
#include "platform/ui/Colors.h"
#include "platform/ui/LinkButton.h"

namespace quellmar::history_ui {
namespace {

using R = HistoryRetention;
using L = CorrectionLanguage;

// Separators become dashes, so one comparison covers the items, their order and where the dividing
// lines are.
std::vector<QString> titles(const QMenu& menu) {
  std::vector<QString> out;
  for (const QAction* action : menu.actions()) out.push_back(action->isSeparator() ? QStringLiteral("—") : action->text());
  return out;
}

TEST_F(HistoryWindowTest, EmptyHistoryTellsWhetherItIsOff) {
  // One retention setting with the texts it should produce; `state` names the screenshot.
  struct Case {
    R retention;
    const char* state;
    QString headline;
    QString sentence;
    QString summary;
  };
  const Case cases[] = {
      {R::off, "empty-off", QStringLiteral("History is off"),
       QStringLiteral("Turn it back on to be able to undo a correction later."), QStringLiteral("History is off.")},
      {R::threeHours, "empty", QStringLiteral("No corrections yet"),
       QStringLiteral("Anything Quellmar changes shows up here, with what it replaced."),
       QStringLiteral("Kept in memory for 3 hours, then dropped. Never written to disk.")},
  };
  showWindow();
  for (const Case& c : cases) {
    // Changed while the window is open, so the texts have to follow at once, without a new show.
    history.setRetention(c.retention);
    EXPECT_FALSE(view().filterBar()->isVisible());
    EXPECT_EQ(view().shownArea(), view().emptyState());
    EXPECT_EQ(view().emptyState()->headline()->text(), c.headline);
    EXPECT_EQ(view().emptyState()->sentence()->text(), c.sentence);
    EXPECT_EQ(view().summary()->text(), c.summary);
    // There is nothing to clear in either case, while the way to the settings stays open.
    EXPECT_FALSE(view().clearButton()->isEnabled());
    EXPECT_TRUE(view().changeButton()->isVisible());
    photograph(c.state);
  }
}

TEST_F(HistoryWindowTest, TheWindowIsMadeOnceAndKeepsItsPlace) {
  showWindow();
  // Kept to compare addresses later: the same address means the window was reused, not made again.
  QWidget* first = &window();
  EXPECT_EQ(window().windowTitle(), QStringLiteral("Correction History"));
  EXPECT_EQ(window().size(), QSize(900, 580));
  EXPECT_EQ(window().minimumSize(), window().maximumSize()) << "the window must not be resizable";
  // Centred on the work area.
  const QRect area = window().screen()->availableGeometry();
  // Compares the horizontal centres and allows 20 pixels of difference.
  EXPECT_LE(std::abs(window().frameGeometry().center().x() - area.center().x()), 20);
  EXPECT_TRUE(QTest::qWaitFor([&] { return window().isActiveWindow(); }, 3000));

  window().move(window().pos() + QPoint(40, 30));
  // Gives the window system time to carry out the move. The position is then read back, since it
  // may differ from the one asked for.
  QTest::qWait(100);
  const QPoint moved = window().pos();
  // Showing a window that is already open must neither centre it again nor replace it.
  controller.show();
  EXPECT_EQ(&window(), first);
  EXPECT_EQ(window().pos(), moved);

  // Ctrl+W closes; the next show brings back the same window and filters.
  recordSeven();
  // Set to something other than the default, so that a filter lost on closing would be noticed.
  view().setFilters({.show = ShowFilter::changed});
  QTest::keyClick(&window(), Qt::Key_W, Qt::ControlModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window().isVisible(); }, 3000));
  showWindow();
  EXPECT_EQ(&window(), first);
  EXPECT_EQ(view().filters().show, ShowFilter::changed);
}

TEST_F(HistoryWindowTest, ShowingPrunesWhatTheRetentionNoLongerAllows) {
  history.setRetention(R::oneHour);
  // One minute old at the first show, so it is within the hour and stays.
  record(entry("org.example.Mail", u"teh", u"the"));
  showWindow();
  EXPECT_EQ(history.entries().get().size(), 1u);
  window().close();
  // The entry is now 121 minutes old against a limit of 60. Moving the clock does nothing by
  // itself; showing the window again is what drops the entry.
  now += std::chrono::hours(2);
  showWindow();
  EXPECT_TRUE(history.entries().get().empty());
  EXPECT_EQ(view().shownArea(), view().emptyState());
}

TEST_F(HistoryWindowTest, CountsAndTheAppFilter) {
  showWindow();
  record(entry("org.example.Mail", u"teh", u"the"));
  EXPECT_EQ(view().filterBar()->count()->text(), QStringLiteral("1 correction"));
  // Leaves the seven entries alone in the list; the one above was there for the singular "1
  // correction".
  history.clear();
  recordSeven();
  EXPECT_TRUE(view().filterBar()->isVisible());
  // The entry with a refusal and the one with nothing to correct are the two runs without changes.
  EXPECT_EQ(view().filterBar()->count()->text(), QStringLiteral("5 corrections, 2 runs without changes"))
      << "a run that changed nothing is no correction";
  EXPECT_EQ(visibleRows().size(), 7u);
  photograph("seven-entries");

  FilterMenuButton* apps = view().filterBar()->appMenu();
  // The checks run while the menu is open, since the click that opens it does not return before it
  // closes.
  withMenuOpen(apps, [&](QMenu& menu) {
    // Sorted by name; the entry without an application is not offered.
    EXPECT_EQ(titles(menu), (std::vector<QString>{QStringLiteral("All apps"), QStringLiteral("—"), QStringLiteral("Mail"),
                                                  QStringLiteral("Text Editor"), QStringLiteral("Web Browser")}));
    EXPECT_TRUE(menu.actions().front()->isChecked());
    photograph("app-menu");
  });
  choose(apps, QStringLiteral("Text Editor"));
  EXPECT_EQ(view().filters().app, "org.gnome.TextEditor");
  // With a filter set, the count changes from corrections and runs to entries shown out of all
  // entries.
  EXPECT_EQ(view().filterBar()->count()->text(), QStringLiteral("2 of 7"));
  EXPECT_EQ(apps->label(), QStringLiteral("Text Editor"));
  EXPECT_EQ(apps->accessibleDescription(), QStringLiteral("Text Editor"));
  ASSERT_EQ(visibleRows().size(), 2u);
  for (HistoryRow* row : visibleRows()) EXPECT_EQ(row->entry().bundleID, "org.gnome.TextEditor");
  photograph("filtered");
}

TEST_F(HistoryWindowTest, NothingMatchesUntilShowEverything) {
  recordSeven();
  showWindow();
  choose(view().filterBar()->appMenu(), QStringLiteral("Mail"));
  // The refusals belong to Web Browser and Text Editor entries, so together with Mail the filters
  // leave nothing, although each matches something by itself.
  choose(view().filterBar()->changesMenu(), QStringLiteral("Refused something"));
  EXPECT_EQ(view().shownArea(), view().nothingMatches());
  EXPECT_EQ(view().filterBar()->count()->text(), QStringLiteral("0 of 7"));
  EXPECT_EQ(view().filterBar()->changesMenu()->label(), QStringLiteral("Refused something"));
  photograph("nothing-matches");

  // Searched for within the page shown when nothing matches, so a link elsewhere in the window
  // cannot be picked up by mistake.
  auto* showEverything = view().nothingMatches()->findChild<ui::LinkButton*>();
  ASSERT_NE(showEverything, nullptr);
  EXPECT_EQ(showEverything->text(), QStringLiteral("Show everything"));
  QTest::mouseClick(showEverything, Qt::LeftButton);
  // A single click resets the three menus together, and their labels go back from the choice to
  // the name of the filter.
  EXPECT_EQ(view().filters(), HistoryFilters{});
  EXPECT_EQ(view().shownArea(), view().list());
  EXPECT_EQ(view().filterBar()->appMenu()->label(), QStringLiteral("App"));
  EXPECT_EQ(view().filterBar()->changesMenu()->label(), QStringLiteral("Changes"));
  EXPECT_EQ(view().filterBar()->languageMenu()->label(), QStringLiteral("Language"));
  EXPECT_EQ(visibleRows().size(), 7u);
}

TEST_F(HistoryWindowTest, ChangesAndLanguageMenus) {
  record(entry(std::nullopt, u"teh", u"the"));
  showWindow();
  EXPECT_FALSE(view().filterBar()->languageMenu()->isEnabled()) << "no entry has a language";
  // The only entry has no application, yet the menu can be opened and its first item chosen.
  choose(view().filterBar()->appMenu(), QStringLiteral("All apps"));

  recordSeven();
  FilterMenuButton* languages = view().filterBar()->languageMenu();
  EXPECT_TRUE(languages->isEnabled());
  withMenuOpen(languages, [&](QMenu& menu) {
    // Neither alphabetical nor in recording order: French would come second in the one and first
    // in the other.
    EXPECT_EQ(titles(menu), (std::vector<QString>{QStringLiteral("All languages"), QStringLiteral("—"),
                                                  QStringLiteral("English"), QStringLiteral("German"),
                                                  QStringLiteral("French")}));
  });
  choose(languages, QStringLiteral("German"));
  // The German entry and the one in English and German, out of the seven plus the entry recorded
  // at the start.
  EXPECT_EQ(view().filterBar()->count()->text(), QStringLiteral("2 of 8"));

  FilterMenuButton* kinds = view().filterBar()->changesMenu();
  choose(kinds, QStringLiteral("Changed something"));
  EXPECT_EQ(kinds->label(), QStringLiteral("Changed something"));
  choose(kinds, QStringLiteral("Everything"));
  // Choosing the neutral item brings back the name of the filter and empties the description.
  EXPECT_EQ(kinds->label(), QStringLiteral("Changes")) << "Everything is no choice";
  EXPECT_TRUE(kinds->accessibleDescription().isEmpty());
}

TEST_F(HistoryWindowTest, AnAppFilterHidesEntriesWithoutAnApp) {
  recordSeven();
  showWindow();
  // Looks for a shown row whose entry has no bundle ID.
  const auto unknownShown = [&] {
    return std::ranges::any_of(visibleRows(), [](HistoryRow* row) { return !row->entry().bundleID; });
  };
  // Checked before filtering as well; otherwise the second check would pass even if such a row had
  // never been shown.
  EXPECT_TRUE(unknownShown());
  choose(view().filterBar()->appMenu(), QStringLiteral("Web Browser"));
  EXPECT_FALSE(unknownShown());
}

TEST_F(HistoryWindowTest, ClearKeepsTheFilterForTheNextCorrection) {
  recordSeven();
  showWindow();
  // The list now shows two entries, but the question below speaks of all 7: clearing ignores the
  // filter.
  choose(view().filterBar()->appMenu(), QStringLiteral("Mail"));
  QTest::mouseClick(view().clearButton(), Qt::LeftButton);
  QMessageBox* ask = openMessageBox();
  ASSERT_NE(ask, nullptr) << "Clear asks first";
  EXPECT_EQ(ask->text(), QStringLiteral("Clear the correction history?"));
  EXPECT_EQ(ask->informativeText(), QStringLiteral("All 7 entries and the texts as you wrote them are dropped. None "
                                                   "of them can be undone or copied afterwards."));
  EXPECT_EQ(ask->defaultButton()->text(), QStringLiteral("Cancel")) << "Return keeps the history";
  photograph("clear-question");
  QTest::keyClick(ask, Qt::Key_Return);
  // The first box has to be gone before the next click, or openMessageBox() could return it
  // instead of the new one.
  ASSERT_TRUE(QTest::qWaitFor([] { return visibleMessageBox() == nullptr; }, 3000));
  EXPECT_EQ(history.entries().get().size(), 7u);

  QTest::mouseClick(view().clearButton(), Qt::LeftButton);
  ask = openMessageBox();
  ASSERT_NE(ask, nullptr);
  // If no button had this text, nothing would be clicked and the check for an empty history below
  // would fail.
  for (QAbstractButton* button : ask->buttons())
    if (button->text() == QStringLiteral("Clear")) QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_TRUE(history.entries().get().empty());
  EXPECT_FALSE(view().filterBar()->isVisible());
  EXPECT_EQ(view().shownArea(), view().emptyState());

  // The filter bar comes back with Mail still chosen, so this Text Editor entry is counted but
  // hidden: 0 of 1. The Mail entry recorded next makes it 1 of 2.
  record(entry("org.gnome.TextEditor", u"teh", u"the"));
  EXPECT_TRUE(view().filterBar()->isVisible());
  EXPECT_EQ(view().filterBar()->appMenu()->label(), QStringLiteral("Mail"));
  EXPECT_EQ(view().shownArea(), view().nothingMatches()) << "the old filter hides the new entry";
  EXPECT_EQ(view().filterBar()->count()->text(), QStringLiteral("0 of 1"));
  record(entry("org.example.Mail", u"teh", u"the"));
  EXPECT_EQ(view().shownArea(), view().list());
  EXPECT_EQ(view().filterBar()->count()->text(), QStringLiteral("1 of 2"));
}

TEST_F(HistoryWindowTest, ChangeOpensTheSettings) {
  showWindow();
  // Once with the mouse and once with the space bar. The counter is raised by the callback the
  // fixture gives the controller, and it adds up over both.
  QTest::mouseClick(view().changeButton(), Qt::LeftButton);
  EXPECT_EQ(settingsOpened, 1);
  view().changeButton()->setFocus();
  QTest::keyClick(view().changeButton(), Qt::Key_Space);
  EXPECT_EQ(settingsOpened, 2);
}

TEST_F(HistoryWindowTest, ANewCorrectionGoesOnTopAndNoRowIsBuiltTwice) {
  recordSeven();
  showWindow();
  // Row pointers, not contents: the comparisons below tell a kept row from one built again with
  // the same text.
  const std::vector<HistoryRow*> before = rows();
  record(entry("org.example.Mail", u"Thanks for teh notes.", u"Thanks for the notes."));
  const std::vector<HistoryRow*> after = rows();
  ASSERT_EQ(after.size(), before.size() + 1);
  // By date this is the oldest entry, eight minutes back, because entry() counts backwards. It is
  // on top because it was recorded last.
  EXPECT_EQ(after.front()->entry().before, u"Thanks for teh notes.");
  EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin() + 1)) << "the old rows are kept as they were";

  // A prune removes rows and keeps the others.
  // Entries are a minute apart, the newest a minute old: three stay.
  history.setRetention(R::oneHour);
  // The entries were 1 to 8 minutes old. After 56:30 more they are 57:30, 58:30, 59:30, 60:30 and
  // so on, and three are still within the hour.
  now += std::chrono::minutes(56) + std::chrono::seconds(30);
  history.prune();
  EXPECT_EQ(rows().size(), 3u);
  ASSERT_FALSE(rows().empty());
  // Each row that is left has to be one of the earlier ones; a rebuilt row would have another
  // address.
  for (HistoryRow* row : rows()) EXPECT_TRUE(std::ranges::find(after, row) != after.end());
  EXPECT_LT(rows().size(), after.size());
}

TEST_F(HistoryWindowTest, RowsAreBuiltOnlyNearWhatIsShown) {
  for (int i = 0; i < 50; ++i) record(entry("org.example.Mail", u"Thanks for teh notes.", u"Thanks for the notes."));
  showWindow();
  const std::size_t builtAtFirst = rows().size();
  // A range, because the exact number depends on how tall the rows turn out. Below 30 shows that a
  // good part of the 50 is still unbuilt.
  EXPECT_GT(builtAtFirst, 2u);
  EXPECT_LT(builtAtFirst, 30u);
  const std::vector<HistoryRow*> first = rows();
  // Scrolled down a page at a time, as a reader would.
  QScrollBar* bar = view().list()->verticalScrollBar();
  // The maximum is read again in each round, as it can change while rows are built. The limit of
  // 200 pages ends the loop if the bar does not reach it.
  for (int page = 0; page < 200 && bar->value() < bar->maximum(); ++page) {
    bar->setValue(bar->value() + bar->pageStep());
    // Lets the list react to the new position before the next step.
    QCoreApplication::processEvents();
  }
  // Rows stay once they are built, so at the bottom there is one for each entry, and the first
  // ones are still the same objects in the same order.
  EXPECT_EQ(rows().size(), 50u);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), rows().begin()));
}

}  // namespace
}  // namespace quellmar::history_ui
