// The correction shortcut and the cancel key as each desktop serves them to
// the running copy: pressed on the session's test keyboard, the shortcut
// corrects the focused field exactly (sway binds it over its IPC, KWin
// through KDE's global shortcuts, GNOME's settings daemon runs `quellmar
// --correct` for the custom shortcut the setup window adds), and Escape
// pressed during a run writes nothing (held over sway's IPC, by KDE's global
// shortcuts, by Quellmar for GNOME Shell).
#include "WaylandDesktop.h"
#include "WaylandSession.h"
#include "platform/input/ModifierBits.h"
#include "platform/input/linux/GnomeCustomShortcut.h"
#include "platform/input/linux/SeatKeyboardMap.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace quellmar {
namespace {

using namespace testing;
using namespace std::chrono_literals;

class WaylandShortcut : public WaylandDesktop, public ::testing::WithParamInterface<Toolkit> {
 protected:
  // On GNOME the user adds the shortcut to GNOME's keyboard settings from
  // the setup window ("Add to GNOME"): here the same adapter, holding the
  // default shortcut the running copy holds, is added the way that button
  // adds it. GNOME's settings daemon then runs `quellmar --correct`, found
  // where a user's install puts it.
  void SetUp() override {
    WaylandDesktop::SetUp();
    if (IsSkipped() || HasFatalFailure() || waylandCompositor() != Compositor::gnome) return;
    const auto bin = std::filesystem::path(std::getenv("HOME")) / ".local" / "bin";
    std::filesystem::create_directories(bin);
    std::filesystem::remove(bin / "quellmar");
    std::filesystem::create_symlink(QUELLMAR_EXECUTABLE, bin / "quellmar");
    keyboard_ = platform::SeatKeyboardMap::create(2s);
    ASSERT_TRUE(keyboard_);
    gnomeShortcut_ = platform::GnomeCustomShortcut::create(*keyboard_, "quellmar --correct");
    ASSERT_TRUE(gnomeShortcut_) << "GNOME's settings daemon schemas are not installed";
    namespace M = platform::CarbonModifier;
    ASSERT_TRUE(gnomeShortcut_->registerHotKey(space, M::control | M::option | M::command, {1, 1}));
    const auto added = gnomeShortcut_->add();
    ASSERT_TRUE(added) << added.error();
  }
  void TearDown() override {
    if (!gnomeShortcut_) return;
    const auto removed = gnomeShortcut_->remove();
    EXPECT_TRUE(removed) << removed.error();
  }

  static void askForACorrection() { ASSERT_TRUE(sendKeys("key ctrl+alt+super+space")); }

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

 private:
  static constexpr std::uint32_t space = 49;
  std::unique_ptr<platform::SeatKeyboardMap> keyboard_;
  std::unique_ptr<platform::GnomeCustomShortcut> gnomeShortcut_;
};

TEST_P(WaylandShortcut, ThePressedShortcutCorrectsTheFocusedFieldExactly) {
  const auto host = startHost(GetParam());
  ASSERT_TRUE(host);
  typeAtEnd(*host, "see you tomorow", u"see you tomorow");
  askForACorrection();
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
