/*
 * Drives the setup window's last page against the fixture's real correction history and settings
 * store. The tests put runs into the history, let the event loop settle, then read back what the
 * page's recent section shows as boxes and labels. A retention choice travels from the picker into
 * the settings store, through the fixture's callback into the history, and from there back to the
 * page. One plain test needs no window and checks how the text of a box is broken into lines.
 */
#include <QComboBox>
#include <QLabel>

#include "OnboardingFixture.h"
#include "onboarding/EntryBox.h"
#include "onboarding/HistoryPage.h"
#include "platform/ui/TextStyle.h"

namespace quellmar::onboarding {
namespace {

using namespace std::chrono_literals;

const QString emptyText = QStringLiteral("No corrections yet. Go back a step and fix one of the samples to see it here.");
const QString footerText = QStringLiteral("Open History from the tray menu or the launcher to put any of these back.");

class HistoryPageTest : public OnboardingTest {
 protected:
  HistoryPage& page() { return content<HistoryPage>(); }
  // Writes straight to the history the window was built on, so it works before and after the
  // window is shown. The default date is taken anew at each call, which keeps later records newer.
  void record(std::u16string before, std::u16string after, Date date = std::chrono::system_clock::now()) {
    history.record({.date = date, .before = std::move(before), .after = std::move(after)});
    settle();
  }
  // Searched afresh at each call, so no test holds a box across a change. The tests read index 0
  // as the newest entry.
  QList<EntryBox*> boxes() { return page().recentSection()->findChildren<EntryBox*>(); }
  // Collects only QLabel texts. With one entry recorded the footer is the sole result, so the
  // boxes' own texts do not turn up here.
  QStringList texts() {
    QStringList shown;
    for (const QLabel* label : page().recentSection()->findChildren<QLabel*>()) shown << label->text();
    return shown;
  }
  // setCurrentIndex alone does not emit activated, which Qt keeps for a user's choice, so the
  // signal is sent by hand. findText gives -1 for an unknown text, and the ASSERT then leaves this
  // helper, not the calling test.
  void choose(const QString& retention) {
    QComboBox* picker = page().retentionPicker();
    const int index = picker->findText(retention);
    ASSERT_GE(index, 0);
    picker->setCurrentIndex(index);
    Q_EMIT picker->activated(index);
    settle();
  }
};

TEST_F(HistoryPageTest, ShowsTheTwoNewestEntriesAndFollowsTheHistory) {
  showWindow();
  walkTo(OnboardingPage::history);
  EXPECT_EQ(page().retentionPicker()->currentText(), "3 hours");
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(texts(), QStringList{emptyText});
  photograph("history-empty");

  record(u"i  think its ready , lets see if this works", u"I think it's ready, let's see if this works.");
  ASSERT_EQ(boxes().size(), 1);
  // The box tells assistive tools the corrected text as its name and the original, double space
  // included, as its description.
  EXPECT_EQ(boxes()[0]->accessibleDescription(), "i  think its ready , lets see if this works");
  EXPECT_EQ(boxes()[0]->accessibleName(), "I think it's ready, let's see if this works.");
  EXPECT_EQ(texts(), QStringList{footerText});
  photograph("history-one");

  // With these two there are three records for two places: "third" comes first, "second" moves
  // down and the entry from above drops out.
  record(u"second befor", u"second before");
  record(u"third befor", u"third before");
  ASSERT_EQ(boxes().size(), 2);
  EXPECT_EQ(boxes()[0]->accessibleName(), "third before");
  EXPECT_EQ(boxes()[1]->accessibleName(), "second before");

  // A run that changed nothing is no correction: the two newest that did stay.
  record(u"All fine here.", u"All fine here.");
  ASSERT_EQ(boxes().size(), 2);
  EXPECT_EQ(boxes()[0]->accessibleName(), "third before");
}

TEST_F(HistoryPageTest, RunsThatChangedNothingAreNoCorrectionsToShow) {
  record(u"All fine here.", u"All fine here.");
  showWindow();
  walkTo(OnboardingPage::history);
  EXPECT_TRUE(boxes().empty()) << "the same text struck through above itself";
  EXPECT_EQ(texts(), QStringList{emptyText});
}

TEST_F(HistoryPageTest, KeepNothingEmptiesTheHistoryAndOneHourDropsTheOlderEntries) {
  // Two hours old: young enough for the 3 hours the page starts with, too old for the 1 hour
  // chosen below.
  record(u"old", u"older", std::chrono::system_clock::now() - 2h);
  record(u"new", u"newer");
  showWindow();
  walkTo(OnboardingPage::history);
  ASSERT_EQ(boxes().size(), 2);
  choose("1 hour");
  EXPECT_EQ(preferences.historyRetention().get(), HistoryRetention::oneHour);
  // Entries already held are dropped when the limit shrinks, not only those recorded later.
  // "newer" is seconds old and stays.
  ASSERT_EQ(boxes().size(), 1);
  EXPECT_EQ(boxes()[0]->accessibleName(), "newer");
  EXPECT_EQ(page().retentionNote()->text(),
            "In memory only, never written to disk, and cleared when Quellmar quits. Undo covers the last correction; "
            "History covers the rest.");
  choose("Keep nothing");
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(texts(), QStringList{emptyText});
  EXPECT_EQ(page().retentionNote()->text(),
            "Nothing is kept. Undo still covers the correction you just made, and nothing before it.");
  photograph("history-keep-nothing");
  // Set on the store rather than through the picker, so the picker has to follow the setting and
  // not just its own clicks.
  preferences.setHistoryRetention(HistoryRetention::eightHours);
  settle();
  EXPECT_EQ(page().retentionPicker()->currentText(), "8 hours") << "a change made elsewhere shows at once";
}

TEST(EntryBoxLinesTest, ATextIsCutAfterItsSecondLine) {
  const QFont font = ui::font(ui::TextStyle::callout);
  const qreal width = 200;
  const QString longText = QStringLiteral("one two three four five six seven eight nine ten eleven twelve thirteen "
                                          "fourteen fifteen sixteen seventeen eighteen nineteen twenty");
  const struct {
    QString text;
    // How many lines come back, and whether the last one ends in an ellipsis. Two full lines with
    // nothing after them must not get one.
    qsizetype lines;
    bool cut;
  } cases[] = {
      {QStringLiteral("short"), 1, false},
      {longText, 2, true},
      {QStringLiteral("first line\nsecond line\nthird line"), 2, true},
      {QStringLiteral("first line\nsecond line"), 2, false},
  };
  for (const auto& test : cases) {
    const QStringList lines = EntryBox::shownLines(test.text, font, width);
    EXPECT_EQ(lines.size(), test.lines) << test.text.toStdString();
    EXPECT_EQ(lines.back().endsWith(QChar(0x2026)), test.cut) << test.text.toStdString();
    // Measured with the ellipsis in place, so the mark has to fit within the 200 as well.
    for (const QString& line : lines) EXPECT_LE(QFontMetricsF(font).horizontalAdvance(line), width);
  }
}

TEST_F(HistoryPageTest, ALongEntryKeepsTheCardsWidthAndTwoLines) {
  showWindow();
  walkTo(OnboardingPage::history);
  std::u16string longText;
  for (int i = 0; i < 40; ++i) longText += u"a rather long sentence ";
  // 40 times 23 characters make 920. Swapping the first "a" for "A" makes the run a correction, as
  // an unchanged text would show no box.
  record(longText, u"A" + longText.substr(1));
  ASSERT_EQ(boxes().size(), 1);
  EXPECT_EQ(boxes()[0]->width(), page().recentSection()->width() - 28);
  photograph("history-long-entry");
}

}  // namespace
}  // namespace quellmar::onboarding
