/*
 * Checks what one history row shows and does: its header and excerpts, copying, reporting, and the
 * menu on its notes. Each test builds an Entry and hands it to showOne, which records it, shows
 * the window and returns the front row; the test then reads the row's child widgets or acts on
 * them. Message boxes and popups come up through the event loop, so they are waited for before
 * they are touched. Links land in a RecordingLinkOpener, which has to exist before a report
 * starts. The expected wording is literal, so a changed label or tooltip has to be changed here
 * too.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QUrlQuery>

#include "HistoryWindowFixture.h"
#include "history/ChangeExcerpt.h"
#include "history/ui/AppCell.h"
#include "history/ui/ExcerptView.h"
#include "history/ui/HistoryRow.h"
#include "history/ui/NoteLine.h"
#include "pipeline/SpellCheck.h"
#include "platform/bundle/BuildInfo.h"
#include "platform/ui/ElidedLabel.h"
#include "platform/ui/QtString.h"
#include "support/RecordingLinkOpener.h"

namespace quellmar::history_ui {
namespace {

using L = CorrectionLanguage;
using K = CorrectionRefusal::Kind;

// Searches at any depth below `parent` and returns the first button whose text matches to the
// character, or null. The ellipsis counts: "Report…" ends in one character, not in three dots.
QPushButton* buttonOf(QWidget* parent, const QString& text) {
  for (QPushButton* button : parent->findChildren<QPushButton*>())
    if (button->text() == text) return button;
  return nullptr;
}

// What a link's query carries under `key`.
QString queryValue(const QUrl& url, const QString& key) {
  // FullyDecoded turns percent escapes back into characters, so a title sent with %20 compares
  // equal to the text with spaces. A key the link does not have gives an empty string.
  return QUrlQuery(url).queryItemValue(key, QUrl::FullyDecoded);
}

class HistoryRowTest : public HistoryWindowTest {
 protected:
  // Takes the entry by value, so a test can pass a copy and go on using its own for the expected
  // values. The ASSERT in showWindow ends that function alone, and this one still looks at the
  // rows afterwards; null tells the caller that none was built.
  HistoryRow* showOne(Entry made) {
    record(std::move(made));
    showWindow();
    return rows().empty() ? nullptr : rows().front();
  }
};

TEST_F(HistoryRowTest, TheHeaderNamesAppTimeChangesLanguagesAndModels) {
  Entry made = entry("org.gnome.TextEditor", u"teh cat", u"the cat");
  // Set by hand: entry() fills in the date, the application and the two texts, and does not count
  // changes. The 7 need not fit the texts, which differ in one word, so the header is seen to use
  // the stored number.
  made.editCount = 7;
  made.models = {"On-device", "Qwen3.5 2B"};
  made.outcome.languages = {L::english, L::german};
  // Day 20000 of the clock at 09:41 UTC: 24 * 20000 + 9 hours, plus 41 minutes. The fixture's
  // untilQuit retention is what lets an entry this old stay.
  made.date = Date{} + std::chrono::hours(24 * 20000 + 9) + std::chrono::minutes(41);  // another day
  HistoryRow* row = showOne(made);
  ASSERT_NE(row, nullptr);
  std::vector<QString> texts;
  for (QLabel* label : row->findChildren<QLabel*>()) texts.push_back(label->text());
  // Built from the same instant in local time and the system's short format, so the test holds in
  // whatever time zone and locale it runs.
  const QString time = QLocale::system().toString(
      QDateTime::fromMSecsSinceEpoch(std::chrono::duration_cast<std::chrono::milliseconds>(made.date.time_since_epoch()).count()).time(),
      QLocale::ShortFormat);
  // Looks for each text among the labels without regard to their order, so the header can be
  // rearranged without breaking this.
  for (const QString& expected : {QStringLiteral("Text Editor"), time, QStringLiteral("7 changes"),
                                  QStringLiteral("English, German"), QStringLiteral("On-device, Qwen3.5 2B")})
    EXPECT_NE(std::ranges::find(texts, expected), texts.end()) << expected.toStdString();
  EXPECT_EQ(row->accessibleName(), QStringLiteral("Text Editor, ") + time + QStringLiteral(", 7 changes"));
}

TEST_F(HistoryRowTest, NoLanguagesNoModelsAndNoApp) {
  HistoryRow* row = showOne(entry(std::nullopt, u"same", u"same"));
  ASSERT_NE(row, nullptr);
  std::vector<QString> texts;
  for (QLabel* label : row->findChildren<QLabel*>()) texts.push_back(label->text());
  // One dash stands for the missing languages and one for the missing models. A third would mean
  // that another empty field had started to show a dash.
  EXPECT_EQ(std::ranges::count(texts, QStringLiteral("—")), 2);
  EXPECT_NE(std::ranges::find(texts, QStringLiteral("Unknown app")), texts.end());
  EXPECT_NE(std::ranges::find(texts, QStringLiteral("Nothing changed")), texts.end());
  // Nothing changed: no after line, and no highlight before.
  const auto excerpts = row->findChildren<ExcerptView*>();
  // ASSERT, because front() below needs an element. With equal texts the single excerpt is the one
  // called Before.
  ASSERT_EQ(excerpts.size(), 1);
  EXPECT_EQ(excerpts.front()->accessibleName(), QStringLiteral("Before"));
}

TEST_F(HistoryRowTest, AnAppWithoutADesktopEntryHasItsTableNameAndTheQuestionMark) {
  // This ID is not among the three applications of the fixture's directory, so the name has to
  // come from somewhere other than the directory.
  HistoryRow* row = showOne(entry("com.agilebits.onepassword7", u"teh", u"the"));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->findChild<AppCell*>()->name(), QStringLiteral("1Password 7"));
}

TEST_F(HistoryRowTest, CopyReplacesWhateverTheClipboardHeld) {
  HistoryRow* row = showOne(entry("org.example.Mail", u"I wrote teh <b>text</b>", u"I wrote the <b>text</b>"));
  ASSERT_NE(row, nullptr);
  // The clipboard starts with both plain text and HTML, so a copy that set the text and left the
  // old HTML in place would be caught. setMimeData takes ownership of `held`, which is why it is
  // not deleted here.
  auto* held = new QMimeData;
  held->setText(QStringLiteral("something else"));
  held->setHtml(QStringLiteral("<i>something else</i>"));
  QGuiApplication::clipboard()->setMimeData(held);
  QTest::mouseClick(buttonOf(row, QStringLiteral("Copy")), Qt::LeftButton);
  // Fetched after the click, since the clipboard replaces its data object when new content is set.
  const QMimeData* now = QGuiApplication::clipboard()->mimeData();
  // The tags are part of what was written and come back as characters. It is the text with "teh",
  // the one before the correction.
  EXPECT_EQ(now->text(), QStringLiteral("I wrote teh <b>text</b>"));
  EXPECT_FALSE(now->hasHtml());
  EXPECT_EQ(buttonOf(row, QStringLiteral("Copy"))->toolTip(),
            QStringLiteral("Copies the text as you wrote it, before the correction."));
}

TEST_F(HistoryRowTest, ASmallReportOpensTheBrowserAfterAsking) {
  // Handed to nothing: links reach it because it exists, so it is declared before the first click
  // and outlives the last.
  const testing::RecordingLinkOpener browser;
  Entry made = entry("org.gnome.TextEditor", u"I recieved teh parcel.", u"I received the parcel.");
  made.editCount = 2;
  made.outcome.notes = {{.before = u"teh", .after = u"the"}};
  HistoryRow* row = showOne(made);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(buttonOf(row, QStringLiteral("Report…"))->toolTip(),
            QStringLiteral("Opens a prefilled issue on GitHub. Nothing is posted until you submit it."));

  QTest::mouseClick(buttonOf(row, QStringLiteral("Report…")), Qt::LeftButton);
  QMessageBox* ask = openMessageBox();
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(ask->text(), QStringLiteral("Report this correction on GitHub?"));
  EXPECT_EQ(ask->windowTitle(), QStringLiteral("Report a Correction")) << "what it is for, not the window's name";
  EXPECT_TRUE(ask->informativeText().startsWith(QStringLiteral("The issue is filled in for you")));
  // Escape has to act as Cancel, which the key press further down relies on.
  EXPECT_EQ(ask->escapeButton(), buttonOf(ask, QStringLiteral("Cancel")));
  photograph("report-dialog");

  // Cancel does nothing.
  QTest::keyClick(ask, Qt::Key_Escape);
  // Nothing is expected to happen, so there is no condition to wait for. The pause lets the event
  // loop deliver a link that would come late.
  QTest::qWait(50);
  EXPECT_TRUE(browser.opened.empty());

  QTest::mouseClick(buttonOf(row, QStringLiteral("Report…")), Qt::LeftButton);
  ask = openMessageBox();
  ASSERT_NE(ask, nullptr);
  QTest::mouseClick(buttonOf(ask, QStringLiteral("Open GitHub…")), Qt::LeftButton);
  // Counts both rounds: the cancelled one added nothing and this one added a single link. ASSERT
  // guards the front() that follows.
  ASSERT_EQ(browser.opened.size(), 1u);
  const QUrl link(QString::fromStdString(browser.opened.front()));
  EXPECT_TRUE(link.toString().startsWith(QString::fromUtf8(platform::build_info::newIssueAddress)));
  EXPECT_EQ(queryValue(link, QStringLiteral("title")), QStringLiteral("Wrong correction: I recieved teh parcel."));
  EXPECT_TRUE(queryValue(link, QStringLiteral("body")).contains(QStringLiteral("App: Text Editor (org.gnome.TextEditor)")));
  // The entry names no model. "On-device" is what the fixture's last argument to the controller
  // returns.
  EXPECT_TRUE(queryValue(link, QStringLiteral("body")).contains(QStringLiteral("Model: On-device")));
  QTest::qWait(50);
  // Uses visibleMessageBox, because openMessageBox would wait its full three seconds for a box
  // that should not come.
  EXPECT_EQ(visibleMessageBox(), nullptr) << "a link that carries everything needs no notice";
}

TEST_F(HistoryRowTest, ALargeReportGoesToTheClipboardWithANotice) {
  const testing::RecordingLinkOpener browser;
  // Each é is two bytes in UTF-8 and six characters once percent-encoded (%C3%A9), so 3000 of them
  // would add 18000 characters to a link.
  HistoryRow* row = showOne(entry("org.example.Mail", std::u16string(3000, u'\u00E9'), u"x"));
  ASSERT_NE(row, nullptr);
  // Called directly, which skips the question that a click on the button asks first; the link is
  // there as soon as the call returns.
  row->report();
  ASSERT_EQ(browser.opened.size(), 1u);
  // The page still opens, but the link has no body parameter. The report's text is on the
  // clipboard instead.
  EXPECT_EQ(browser.opened.front().find("body="), std::string::npos);
  const QString copied = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(copied.startsWith(QStringLiteral("### What is wrong with it?")));
  QMessageBox* notice = openMessageBox();
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->text(), QStringLiteral("The report is on the clipboard"));
  EXPECT_EQ(notice->informativeText(),
            QStringLiteral("This correction is too long to carry in a link, so it has been copied instead. Paste it "
                           "into the issue that just opened."));
  photograph("clipboard-notice");
  QTest::mouseClick(buttonOf(notice, QStringLiteral("OK")), Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return visibleMessageBox() == nullptr; }, 3000));
}

// Without a browser the window says so instead of doing nothing.
TEST_F(HistoryRowTest, ALinkNoProgramOpensIsSaidInTheWindow) {
  testing::RecordingLinkOpener browser;
  // Set before report() runs, so that the attempt to open the link fails with this message.
  browser.answer = std::unexpected("xdg-open could not be started: No such file or directory");
  HistoryRow* row = showOne(entry("org.example.Mail", u"teh", u"the"));
  ASSERT_NE(row, nullptr);
  row->report();
  QMessageBox* said = openMessageBox();
  ASSERT_NE(said, nullptr);
  EXPECT_EQ(said->text(), QStringLiteral("The issue page did not open"));
}

TEST_F(HistoryRowTest, ANoteOffersItsWordToTheDictionary) {
  Entry made = entry("org.example.Mail", u"teh cat and two words", u"the cat and two words");
  made.editCount = 1;
  // The first note has whitespace around its word, and the menu is expected to offer the bare
  // “teh”. The second holds two words and gets an empty menu.
  made.outcome.notes = {{.before = u" teh\n", .after = u"the"}, {.before = u"two words", .after = u"too words"}};
  HistoryRow* row = showOne(made);
  ASSERT_NE(row, nullptr);
  const auto lines = row->findChildren<NoteLine*>();
  ASSERT_EQ(lines.size(), 2);
  // Note texts this short have to fit the window's fixed width; the message gives both widths when
  // one does not.
  for (ui::ElidedLabel* label : row->findChildren<ui::ElidedLabel*>())
    EXPECT_FALSE(label->isElided()) << label->text().toStdString() << " is cut at " << label->width() << " of " << label->sizeHint().width();

  // Builds the menu without showing it, so its items can be read with no popup on the screen.
  const std::unique_ptr<QMenu> menu = lines[0]->makeContextMenu();
  ASSERT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Never Change “teh”"));
  EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Adds it to Quellmar's word list"));
  // The second item explains the first and cannot be chosen.
  EXPECT_FALSE(menu->actions()[1]->isEnabled());
  EXPECT_TRUE(lines[1]->makeContextMenu()->isEmpty()) << "two words are no word to learn";

  // A right click, anywhere on the line, opens it; choosing teaches the word.
  const QPoint emptySpace(lines[0]->width() - 5, 5);
  // Carries the position both within the line and on the screen. The same event is sent again if
  // the menu has to be opened a second time.
  QContextMenuEvent click(QContextMenuEvent::Mouse, emptySpace, lines[0]->mapToGlobal(emptySpace));
  const auto openMenu = [&] {
    QApplication::sendEvent(lines[0], &click);
    // A QPointer becomes null when the menu is deleted, which the check after the photographs
    // depends on; a plain pointer would dangle there. It also stays null if no menu opens within
    // three seconds.
    QPointer<QMenu> menu;
    (void)QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }, 3000);
    return menu;
  };
  QPointer<QMenu> shown = openMenu();
  ASSERT_TRUE(shown);
  photograph("context-menu");
  // Switching looks for the photographs can close a popup, which then deletes itself.
  if (!shown) shown = openMenu();
  ASSERT_TRUE(shown);
  // trigger() runs the action but does not close the popup, hence the explicit close.
  shown->actions()[0]->trigger();
  shown->close();
  EXPECT_TRUE(hasLearnedWord(u"teh"));
  // A menu is built anew for each look at it, so its first item follows the word list: Never
  // Change before the word is learned, Allow Changes after.
  EXPECT_EQ(lines[0]->makeContextMenu()->actions()[0]->text(), QStringLiteral("Allow Changes to “teh”"));
  // The temporary menu lives until the end of this statement, long enough for its action to run.
  // It also takes “teh” off the word list again.
  lines[0]->makeContextMenu()->actions()[0]->trigger();
  EXPECT_FALSE(hasLearnedWord(u"teh"));
}

TEST_F(HistoryRowTest, TheKeyboardOpensANotesMenu) {
  Entry made = entry("org.example.Mail", u"teh cat", u"the cat");
  made.outcome.notes = {{.before = u"teh", .after = u"the"}};
  HistoryRow* row = showOne(made);
  ASSERT_NE(row, nullptr);
  NoteLine* line = row->findChild<NoteLine*>();
  ASSERT_NE(line, nullptr);
  // The two usual ways to ask for a context menu from the keyboard, tried one after the other on
  // the same line.
  for (const auto& [key, modifiers] : {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
    line->setFocus();
    // Focus arrives once the window is active, so it is waited for rather than assumed after
    // setFocus().
    ASSERT_TRUE(QTest::qWaitFor([&] { return line->hasFocus(); }, 3000));
    QTest::keyClick(line, key, modifiers);
    QWidget* popup = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (popup = QApplication::activePopupWidget()); }, 3000)) << key;
    QTest::keyClick(popup, Qt::Key_Escape);
    // The menu has to be gone before the next round, whose wait would otherwise find this one and
    // pass without its key having done anything.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QApplication::activePopupWidget(); }, 3000));
  }
}

TEST_F(HistoryRowTest, HostileTextShowsAsTyped) {
  // Markup, right-to-left text, emoji with joiners and combining marks, and a
  // text long enough to cost something; changes around all of them.
  std::u16string before = u"<b>bold</b> <img src=\"file:///etc/passwd\"> \u05E9\u05DC\u05D5\u05DD teh "
                          u"\U0001F469\u200D\U0001F4BB cafe\u0301 &amp; ";
  std::u16string after = before;
  // Replaces the three letters in place, so this is the first of the two changes; "finaly" at the
  // very end is the second.
  after.replace(after.find(u"teh"), 3, u"the");
  // 200 times 27 characters puts 5400 unchanged ones between the two changes.
  for (int i = 0; i < 200; ++i) {
    before += u"lorem ipsum dolor sit amet ";
    after += u"lorem ipsum dolor sit amet ";
  }
  before += u"finaly";
  after += u"finally";
  Entry made = entry("org.example.Mail", before, after);
  made.editCount = 2;
  // The entities in `after` would turn into angle brackets if a label read them as markup. The
  // second note is a refusal with no replacement text.
  made.outcome.notes = {{.before = u"<i>teh</i>", .after = u"&lt;the&gt;"},
                        {.before = u"\u05E9\u05DC\u05D5\u05DD", .refusal = K::languageChanged}};
  HistoryRow* row = showOne(made);
  ASSERT_NE(row, nullptr);
  const auto excerpts = row->findChildren<ExcerptView*>();
  ASSERT_EQ(excerpts.size(), 2);
  // The expected excerpts are computed from the same entry, so this checks that the view shows
  // them character for character, not where they are cut.
  const ChangeRanges ranges = changes(made);
  EXPECT_EQ(ui::toU16String(excerpts[0]->toPlainText()), changeExcerpt(made.before, ranges.before).text);
  EXPECT_EQ(ui::toU16String(excerpts[1]->toPlainText()), changeExcerpt(made.after, ranges.after).text);
  // Markup that had been interpreted would no longer appear as a tag in the plain text.
  EXPECT_TRUE(excerpts[0]->toPlainText().contains(QStringLiteral("<img src=")));
  // A QLabel left at its default format guesses whether its text is rich, and would render the
  // tags in the notes. Each label in the row has to be set to plain text.
  for (QLabel* label : row->findChildren<QLabel*>()) EXPECT_EQ(label->textFormat(), Qt::PlainText);
  photograph("hostile-text");
}

}  // namespace
}  // namespace quellmar::history_ui
