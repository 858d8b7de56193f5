// The correction shortcut and the cancel key as each desktop serves them to
// the running copy: pressed on the session's test keyboard, the shortcut
// corrects the focused field exactly (sway binds it over its IPC, KWin
// through KDE's global shortcuts), and Escape pressed during a run writes
// nothing (held over sway's IPC, by KDE's global shortcuts, by Quellmar for
// GNOME Shell).
#include "WaylandDesktop.h"
#include "WaylandSession.h"

#include <chrono>
#include <thread>

namespace quellmar {
namespace {

using namespace testing;
using namespace std::chrono_literals;

class WaylandShortcut : public WaylandDesktop, public ::testing::WithParamInterface<Toolkit> {
 protected:
  // GNOME runs the shortcut from its settings daemon once the user added it
  // in the setup window; this session starts no settings daemon.
  static bool runsTheShortcut() { return waylandCompositor() != Compositor::gnome; }
  // The shortcut, or on GNOME what its settings daemon runs for it.
  static void askForACorrection() {
    if (runsTheShortcut())
      ASSERT_TRUE(sendKeys("key ctrl+alt+super+space"));
    else
      ASSERT_EQ(quellmarWith("--correct"), 0);
  }

  // How often the running copy has logged `line` so far.
  static std::size_t timesLogged(const std::string& line) {
    const auto log = runningQuellmar().log();
    std::size_t count = 0;
    for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + line.size())) ++count;
    return count;
  }
  static bool loggedAgainWithin(const std::string& line, std::size_t before, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (timesLogged(line) <= before) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(50ms);
    }
    return true;
  }
};

TEST_P(WaylandShortcut, ThePressedShortcutCorrectsTheFocusedFieldExactly) {
  if (!runsTheShortcut()) GTEST_SKIP() << "no GNOME settings daemon in this session";
  const auto host = startHost(GetParam());
  ASSERT_TRUE(host);
  typeAtEnd(*host, "see you tomorow", u"see you tomorow");
  ASSERT_TRUE(sendKeys("key ctrl+alt+super+space"));
  EXPECT_TRUE(fieldShows(*host, u"see you tomorrow", 16)) << describe(*host);
  saveScreenshot(std::string("shortcut-corrected-") + toolkitName(GetParam()));
  waitOutTheRun();
}

TEST_P(WaylandShortcut, EscapeDuringARunWritesNothing) {
  const auto host = startHost(GetParam());
  ASSERT_TRUE(host);
  typeAtEnd(*host, "see you tomorow", u"see you tomorow");
  // The application stops answering for a while, so that the run is still
  // reading the field when Escape comes.
  host->freeze(5s);
  const auto held = timesLogged("Holding the cancel key for the run");
  const auto cancelled = timesLogged("Cancelled by Escape");
  askForACorrection();
  ASSERT_TRUE(loggedAgainWithin("Holding the cancel key for the run", held, 4s)) << runningQuellmar().log();
  ASSERT_TRUE(sendKeys("key Escape"));
  EXPECT_TRUE(loggedAgainWithin("Cancelled by Escape", cancelled, 10s)) << runningQuellmar().log();
  EXPECT_TRUE(fieldShows(*host, u"see you tomorow", 15)) << describe(*host);
  waitOutTheRun();
  // Escape is let go with the run: the next correction writes as before.
  askForACorrection();
  EXPECT_TRUE(fieldShows(*host, u"see you tomorrow", 16)) << describe(*host);
  waitOutTheRun();
}

INSTANTIATE_TEST_SUITE_P(Toolkits, WaylandShortcut, ::testing::Values(Toolkit::gtk3, Toolkit::qt),
                         [](const auto& info) { return std::string(toolkitName(info.param)); });

}  // namespace
}  // namespace quellmar
