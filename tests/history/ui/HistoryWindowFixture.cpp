/*
 * Builds the world the history window tests run in and drives its widgets as a user would. The
 * constructor installs the applications, the known words and a retention without a time limit;
 * tests then make entries with entry() or recordSeven(), record them and call showWindow(). Boxes
 * and menus are reached through helpers that poll the event loop for up to three seconds. The look
 * used for screenshots is shared between tests, so photograph() and the destructor both set it
 * back to light.
 */
#include "HistoryWindowFixture.h"

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>

#include "Appearance.h"
#include "Screenshot.h"
#include "history/ui/FilterMenuButton.h"
#include "history/ui/HistoryList.h"
#include "history/ui/HistoryRow.h"
#include "platform/workspace/fake/FakeApplicationDirectory.h"

namespace quellmar::history_ui {

namespace {

using namespace std::chrono_literals;
using L = CorrectionLanguage;
using K = CorrectionRefusal::Kind;

// The applications of the test desktop.
const platform::ApplicationDirectory& testApplications() {
  using platform::AppIcon;
  // Static, because the function hands out a reference that has to outlive the call. It is built
  // on the first call and shared by the tests that follow.
  static const platform::FakeApplicationDirectory directory({
      {"org.gnome.TextEditor", {u"Text Editor", AppIcon::themed("accessories-text-editor")}},
      {"org.example.Mail", {u"Mail", AppIcon::themed("mail-unread")}},
      {"org.example.Browser", {u"Web Browser", AppIcon::themed("web-browser")}},
  });
  return directory;
}

}  // namespace

// The members are ready before this body runs, so the controller already watches the history whose
// retention is set here. "teh" is left out of the known words, and tests of aging choose a shorter
// retention themselves.
HistoryWindowTest::HistoryWindowTest() {
  platform::installSystemApplicationDirectory(testApplications);
  spell.addKnownWords("en_US", {u"the", u"cat"});
  history.setRetention(HistoryRetention::untilQuit);
}

// Runs before the members are destroyed, so controller.window() can still be asked for; that
// window is left to its controller.
HistoryWindowTest::~HistoryWindowTest() {
  // Dialogs and menus a test left open belong to its window.
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget != controller.window() && widget->isVisible()) widget->close();
  testing::useAppearance(testing::Appearance::light);
}

HistoryWindowTest::Entry HistoryWindowTest::entry(std::optional<std::string> bundleID, std::u16string before,
                                                  std::u16string after) {
  // Counts back from `now`: the first entry is one minute old, the second two. An entry made later
  // is therefore older, even when it is recorded last.
  nextDate -= 1min;
  return Entry{.date = nextDate, .bundleID = std::move(bundleID), .before = std::move(before), .after = std::move(after)};
}

// Five entries carry changes. `refused` and `nothing` keep equal texts and set no edit count,
// which makes them the two runs without changes. Tests rely on these numbers: two entries each for
// Mail, Text Editor and Web Browser, two with German, and refusals in `refused` and `editor`.
void HistoryWindowTest::recordSeven() {
  // Recorded oldest first, so the list shows them in reverse.
  Entry mail = entry("org.example.Mail", u"See you tomorow at the station.", u"See you tomorrow at the station.");
  mail.editCount = 1;
  mail.models = {"On-device"};
  mail.outcome.languages = {L::english};
  mail.outcome.notes = {{.before = u"tomorow", .after = u"tomorrow"}};
  Entry german = entry("org.gnome.TextEditor", u"Wir sehen uns morgn.", u"Wir sehen uns morgen.");
  german.editCount = 1;
  german.models = {"Qwen3.5 2B"};
  german.outcome.languages = {L::german};
  german.outcome.notes = {{.before = u"morgn", .after = u"morgen"}};
  Entry refused = entry("org.example.Browser", u"THIS IS LOUD", u"THIS IS LOUD");
  refused.models = {"On-device"};
  refused.outcome.languages = {L::english};
  refused.outcome.notes = {{.before = u"THIS IS LOUD", .after = u"This is loud", .refusal = K::shouting}};
  Entry unknownApp = entry(std::nullopt, u"teh cat sat", u"the cat sat");
  unknownApp.editCount = 1;
  unknownApp.outcome.languages = {L::english};
  unknownApp.outcome.notes = {{.before = u"teh", .after = u"the"}};
  Entry nothing = entry("org.example.Mail", u"All fine here.", u"All fine here.");
  nothing.outcome.languages = {L::english};
  Entry editor = entry("org.gnome.TextEditor", u"I recieved teh parcel and it was fine.", u"I received the parcel and it was fine.");
  editor.editCount = 2;
  editor.models = {"On-device", "Qwen3.5 2B"};
  editor.outcome.languages = {L::english, L::german};
  editor.outcome.notes = {{.before = u"recieved", .after = u"received"},
                          {.before = u"teh", .after = u"the"},
                          {.before = u"parcel", .after = u"package", .refusal = K::notACorrection}};
  Entry french = entry("org.example.Browser", u"Je suis alle au marche.", u"Je suis allé au marché.");
  french.editCount = 2;
  french.models = {"Gemma 4 E2B"};
  french.outcome.languages = {L::french};
  french.outcome.notes = {{.before = u"alle", .after = u"allé"}, {.before = u"marche", .after = u"marché"}};
  // Pointers, because the elements of a braced list are const and would be copied instead of
  // moved. Made newest first and recorded from the back, so dates rise in recording order and
  // `mail` ends up on top.
  for (Entry* made : {&french, &editor, &nothing, &unknownApp, &refused, &german, &mail}) record(std::move(*made));
}

// Skips boxes that are closed but not yet deleted, which Qt still lists among the top-level
// widgets.
QMessageBox* HistoryWindowTest::visibleMessageBox() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) return box;
  return nullptr;
}

QMessageBox* HistoryWindowTest::openMessageBox() {
  (void)QTest::qWaitFor([] { return visibleMessageBox() != nullptr; }, 3000);
  // Asked again after the wait, whose result is dropped: a timeout shows up as null, which callers
  // check.
  return visibleMessageBox();
}

void HistoryWindowTest::showWindow() {
  controller.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.window()));
}

// Holds the rows built so far, which can be fewer than the entries in a long list.
std::vector<HistoryRow*> HistoryWindowTest::rows() const { return view().list()->builtRows(); }

// A row counts as visible when it and its parents are shown, even if it is scrolled out of sight.
// Before showWindow() the result is empty.
std::vector<HistoryRow*> HistoryWindowTest::visibleRows() const {
  std::vector<HistoryRow*> out;
  for (HistoryRow* row : rows())
    if (row->isVisible()) out.push_back(row);
  return out;
}

void HistoryWindowTest::withMenuOpen(FilterMenuButton* button, const std::function<void(QMenu&)>& whileOpen) {
  // Tells whether the check got to its end. A failed ASSERT inside the timer leaves the timer's
  // function alone, and the wait at the bottom then fails too.
  bool ran = false;
  // The button runs its menu in a loop of its own; the check runs inside it.
  QTimer::singleShot(0, [&] {
    // Queued before the click, because the click does not return while the menu is open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->menu()->isVisible(); }, 3000)) << "the menu did not open";
    QTest::qWait(50);
    whileOpen(*button->menu());
    ran = true;
    // Without this the menu's own loop would keep running and the click would not return.
    if (button->menu()->isVisible()) button->menu()->close();
  });
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, button->height() / 2));
  ASSERT_TRUE(QTest::qWaitFor([&] { return ran; }, 3000));
}

// Compares the whole title. The return leaves the lambda, so the failure is reported just when no
// item matched.
void HistoryWindowTest::choose(FilterMenuButton* button, const QString& title) {
  withMenuOpen(button, [&](QMenu& menu) {
    for (QAction* action : menu.actions())
      if (action->text() == title) {
        action->trigger();
        return;
      }
    ADD_FAILURE() << "no item " << title.toStdString();
  });
  // The choice arrives from the event loop.
  QCoreApplication::processEvents();
}

// Switching looks can close an open popup, so a caller that still needs its menu has to check it
// afterwards.
void HistoryWindowTest::photograph(std::string_view state) {
  for (const testing::Appearance appearance : testing::allAppearances) {
    testing::useAppearance(appearance);
    testing::saveScreenshot(controller.window(), state);
  }
  testing::useAppearance(testing::Appearance::light);
}

}  // namespace quellmar::history_ui
