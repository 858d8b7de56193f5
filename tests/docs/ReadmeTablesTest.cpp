// The README's tables of desktops and applications say only what the test
// suite shows: each row names tests that exist, a desktop said to work is a
// session the suite runs its programs in, and every session the suite runs
// has its row, which then does not say "Not yet".
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/CommandOutput.h"

namespace quellmar {
namespace {

// Tests that show a row true: a test program of this build and a gtest
// filter that must select at least one of its tests.
struct Shown {
  std::string program;
  std::string filter;
};

struct DesktopRow {
  std::string desktop;  // the README's first cell
  std::string session;  // the suite's name for its session: "x11", or a Wayland compositor
  std::vector<Shown> shownBy;
};

struct ApplicationRow {
  std::string application;
  std::vector<Shown> shownBy;
};

// Run once per Wayland desktop, each in a session of its own.
constexpr const char* waylandCorrections =
    "Toolkits/WaylandCorrection.CorrectsTheFocusedFieldExactlyAndUndoPutsItBack/*:"
    "WaylandDesktop.CorrectsTheApplicationInFrontAndLeavesTheOtherAlone";
// A field that takes only a paste: pasted into, or on GNOME left alone.
constexpr const char* waylandPaste = "WaylandPaste.*";

const std::vector<DesktopRow> desktopRows = {
    {"X11 session, any window manager (tested with Openbox)",
     "x11",
     {{"tests_appshell", "LaunchedCorrection.TheShortcutAndADoubleTapCorrectTheFocusedField"},
      {"tests_correction", "CorrectionRun.*"}}},
    {"GNOME on Wayland", "gnome", {{"tests_wayland", waylandCorrections}, {"tests_wayland", waylandPaste}}},
    {"KDE Plasma on Wayland", "kwin", {{"tests_wayland", waylandCorrections}, {"tests_wayland", waylandPaste}}},
    {"sway and other Wayland desktops", "sway", {{"tests_wayland", waylandCorrections}, {"tests_wayland", waylandPaste}}},
};

const std::vector<ApplicationRow> applicationRows = {
    {"GTK 3 and GTK 4 applications (GNOME Text Editor)",
     {{"tests_fields", "Hosts/FieldReading.*/Gtk*:Hosts/FieldWriteBack.*/Gtk*"},
      {"tests_editors", "Cases/TextEditor.*:TextEditorWindow.CorrectsTheNameInTheSaveAsDialog"}}},
    {"Qt 5 and Qt 6 applications (FeatherPad)",
     {{"tests_fields", "Hosts/FieldReading.*/Qt*:Editors/EditorFocus.*/FeatherPadQt5"}}},
    {"LibreOffice Writer", {{"tests_editors", "Cases/Writer.*:WriterDocument.*"}}},
    {"LibreOffice Calc", {{"tests_editors", "CalcSheet.*"}}},
    {"Chromium", {{"tests_fields", "ChromiumFields.*:Browsers/BrowserField.*/Chromium:Browsers/RichFields.*/Chromium"}}},
    {"Firefox ESR", {{"tests_fields", "Browsers/BrowserField.*/Firefox:Browsers/RichFields.*/Firefox"}}},
    {"GNOME Web",
     {{"tests_fields", "Cases/GnomeWebField.*:Cases/GnomeWebReadOnly.*:Browsers/BrowserField.*/GnomeWeb"},
      {"tests_correction", "CorrectionRun.CorrectsAGnomeWebPageFieldAndUndoesIt"}}},
    {"Evolution's mail composer", {{"tests_correction", "CorrectionRun.CorrectsAnEvolutionMessageBodyAndUndoesIt"}}},
    {"Terminals",
     {{"tests_fields", "DesktopFields.TellsATerminalByItsRole"},
      {"tests_history", "InstalledApp.TheDefaultDeniedListHoldsOnlyIdentifiersOfThisDesktop"}}},
    {"xterm", {{"tests_fields", "DesktopFields.FindsNoFieldInApplicationsOffTheBus"}}},
    {"Emacs, gVim, AbiWord", {{"tests_fields", "Editors/SilentApplication.*"}}},
    {"Password fields", {{"tests_correction", "CorrectionRun.APasswordIsNeverRead"}}},
};

std::string readFile(const std::string& path) {
  std::ifstream file(path);
  return {std::istreambuf_iterator<char>(file), {}};
}

std::string trimmed(std::string text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::vector<std::string> cellsOf(const std::string& line) {
  std::vector<std::string> cells;
  std::istringstream row(line.substr(1));
  for (std::string cell; std::getline(row, cell, '|');) cells.push_back(trimmed(cell));
  return cells;
}

// The rows (cells each) of the README table whose header's first cell is
// `firstColumn`, without the header and its rule.
std::vector<std::vector<std::string>> tableRows(const std::string& readme, const std::string& firstColumn) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(readme);
  bool inTable = false;
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with('|')) {
      inTable = false;
      continue;
    }
    const auto cells = cellsOf(line);
    if (!inTable) {
      inTable = !cells.empty() && cells.front() == firstColumn;
      continue;
    }
    if (!cells.empty() && !cells.front().starts_with("---")) rows.push_back(cells);
  }
  return rows;
}

std::vector<std::string> firstCells(const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::string> first;
  for (const auto& row : rows) first.push_back(row.front());
  return first;
}

// The tests of `program` that `filter` selects.
std::string testsSelected(const Shown& shown) {
  return testing::commandOutput("QT_QPA_PLATFORM=offscreen " + std::string(QUELLMAR_TEST_PROGRAMS) + "/" +
                                shown.program + " --gtest_list_tests '--gtest_filter=" + shown.filter +
                                "' 2>/dev/null | grep '^  '");
}

// The sessions the suite runs its programs in, from ctest's list of tests:
// "x11" for tests/support/desktop-session, the compositor for a Wayland session.
std::set<std::string> sessionsRun() {
  const auto listing = nlohmann::json::parse(
      testing::commandOutput(std::string(QUELLMAR_CTEST) + " --test-dir " + QUELLMAR_BUILD_FOLDER +
                             " --show-only=json-v1 2>/dev/null"),
      nullptr, false);
  std::set<std::string> sessions;
  if (!listing.is_object()) return sessions;
  for (const auto& test : listing.value("tests", nlohmann::json::array())) {
    const auto command = test.value("command", std::vector<std::string>{});
    if (command.empty()) continue;
    const std::string program = std::filesystem::path(command.front()).filename();
    if (program == "desktop-session") {
      sessions.insert("x11");
    } else if (program.ends_with("-session")) {
      const auto compositor = std::ranges::find(command, "--compositor");
      if (compositor != command.end() && std::next(compositor) != command.end()) sessions.insert(*std::next(compositor));
    }
  }
  return sessions;
}

class ReadmeTables : public ::testing::Test {
 protected:
  const std::string readme = readFile(QUELLMAR_README);
};

TEST_F(ReadmeTables, ListTheDesktopsTheSuiteRunsAndNoMore) {
  const auto rows = tableRows(readme, "Desktop");
  std::vector<std::string> expected;
  for (const auto& row : desktopRows) expected.push_back(row.desktop);
  ASSERT_EQ(firstCells(rows), expected) << "the README's desktops, or this test's list of them, changed";

  const auto sessions = sessionsRun();
  ASSERT_TRUE(sessions.contains("x11")) << "ctest lists no desktop-session test: is this the build folder?";
  for (const auto& session : sessions)
    EXPECT_TRUE(std::ranges::any_of(desktopRows, [&](const DesktopRow& row) { return row.session == session; }))
        << "the suite runs a " << session << " session that the README's desktops table has no row for";
  for (std::size_t index = 0; index < rows.size(); ++index) {
    const auto& row = desktopRows[index];
    ASSERT_GE(rows[index].size(), 2u) << row.desktop;
    const std::string& says = rows[index][1];
    const bool run = sessions.contains(row.session);
    EXPECT_TRUE(says.starts_with("Works") || says.starts_with("Partly") || says.starts_with("Not yet"))
        << row.desktop << ": " << says;
    if (run) {
      EXPECT_FALSE(says.starts_with("Not yet"))
          << row.desktop << ": the suite now runs a " << row.session << " session: say what works there";
    } else {
      EXPECT_TRUE(says.starts_with("Not yet"))
          << row.desktop << " is said to work, but the suite runs no " << row.session << " session: " << says;
    }
    for (const auto& shown : row.shownBy)
      EXPECT_FALSE(testsSelected(shown).empty()) << row.desktop << ": " << shown.program << " has no test "
                                                 << shown.filter;
  }
}

TEST_F(ReadmeTables, ListOnlyApplicationsTheSuiteExercises) {
  const auto rows = tableRows(readme, "Application");
  std::vector<std::string> expected;
  for (const auto& row : applicationRows) expected.push_back(row.application);
  ASSERT_EQ(firstCells(rows), expected) << "the README's applications, or this test's list of them, changed";
  for (const auto& row : applicationRows)
    for (const auto& shown : row.shownBy)
      EXPECT_FALSE(testsSelected(shown).empty()) << row.application << ": " << shown.program << " has no test "
                                                 << shown.filter;
}

}  // namespace
}  // namespace quellmar
