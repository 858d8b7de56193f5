#pragma once

// What the tests of this folder share: the running copy of Quellmar, asked
// over the session bus as a desktop's shortcut asks it, and a fixture with
// field hosts typed into through the session's test keyboard.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "FieldHost.h"
#include "appshell/LaunchedQuellmar.h"

namespace quellmar::testing {

// Runs `quellmar` with one option (--correct, --undo, ...) to its end; its
// exit status, or none.
std::optional<int> quellmarWith(const std::string& option);

// The copy every test of the program asks, started once for the program
// (WaylandMain.cpp): a user who has finished the setup (else its window
// would open and take the keyboard). Its log is what it wrote so far.
LaunchedQuellmar& runningQuellmar();
::testing::Environment* makeRunningQuellmar();

class WaylandDesktop : public ::testing::Test {
 protected:
  // Skips outside a Wayland session; fails when the running copy ended.
  void SetUp() override;

  // A field host of `toolkit`, its field focused; none (a failure) when it
  // did not come up.
  static std::unique_ptr<FieldHost> startHost(Toolkit toolkit);
  // Types `text` at the end of the focused field, as the user would, and
  // checks the field then shows `expected`.
  static void typeAtEnd(FieldHost& host, const std::string& text, const std::u16string& expected);
  // Whether the field comes to show exactly `text`, nothing selected and
  // the caret at `caret` when given, within 10 s.
  static bool fieldShows(FieldHost& host, const std::u16string& text, std::optional<std::int64_t> caret = {});
  // A run goes on with the settled pulse after its write; a correction
  // asked before its end is ignored.
  static void waitOutTheRun();
  // The field's text and selection, and the running copy's log.
  static std::string describe(FieldHost& host);
  // The whole screen as <name>.png in QUELLMAR_SCREENSHOTS, once the last
  // edit is painted.
  static void saveScreenshot(const std::string& name);
};

}  // namespace quellmar::testing
