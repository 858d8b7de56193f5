#pragma once

#include <gtest/gtest.h>

#include <QTest>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "history/CorrectionHistory.h"
#include "history/ui/HistoryView.h"
#include "history/ui/HistoryWindowController.h"
#include "platform/spell/fake/FakeSpellChecker.h"

class QMenu;
class QMessageBox;

namespace quellmar::history_ui {

class FilterMenuButton;
class HistoryRow;
class NoteLine;

// A history window on a history with a clock of its own, the fake spell
// checker and a fake directory of three applications.
class HistoryWindowTest : public ::testing::Test {
 protected:
  using Entry = CorrectionHistory::Entry;

  HistoryWindowTest();
  ~HistoryWindowTest() override;

  // An entry of `bundleID` dated a minute before the last.
  Entry entry(std::optional<std::string> bundleID, std::u16string before, std::u16string after);
  // Seven entries: two of Text Editor, applied and refused notes, several languages, one without application.
  void recordSeven();
  void record(Entry entry) { history.record(std::move(entry)); }

  // Shows the window and waits until it is on the screen.
  void showWindow();
  HistoryView& view() const { return *controller.view(); }
  QWidget& window() const { return *controller.window(); }
  std::vector<HistoryRow*> rows() const;
  // The rows shown, in list order.
  std::vector<HistoryRow*> visibleRows() const;

  // Opens `button`'s menu as a click does; `whileOpen` runs with it open,
  // and closes it unless it chose an item.
  void withMenuOpen(FilterMenuButton* button, const std::function<void(QMenu&)>& whileOpen);
  // Chooses the item titled `title` in `button`'s menu.
  void choose(FilterMenuButton* button, const QString& title);

  // The message box showing now, if any; the one that opens within three seconds.
  static QMessageBox* visibleMessageBox();
  static QMessageBox* openMessageBox();

  // Saves a screenshot of the window in both looks.
  void photograph(std::string_view state);

  Date now = std::chrono::system_clock::now();
  Date nextDate = now;
  platform::FakeSpellChecker spell;
  platform::SharedSpellCheckerOverride useFake{spell};
  CorrectionHistory history{[this] { return now; }};
  int settingsOpened = 0;
  HistoryWindowController controller{history, [this] { ++settingsOpened; }, [] { return std::string("On-device"); }};
};

}  // namespace quellmar::history_ui
