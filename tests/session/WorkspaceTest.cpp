// The X11 workspace against a real X server and window manager (run inside
// tests/support/desktop-session).
#include "platform/workspace/linux/X11Workspace.h"

#include "support/CommandOutput.h"
#include "support/ScopedEnvironment.h"

#include <QCoreApplication>
#include <QProcess>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace quellmar::platform {
namespace {

using quellmar::testing::commandOutput;
using namespace std::string_literals;

// What a window says of its application.
struct WindowNames {
  // WM_CLASS: instance and class; by default the class names an installed entry.
  std::string wmClass = "quellmar-test\0QuellmarTestEditor"s;
  // _KDE_NET_WM_DESKTOP_FILE, when set.
  std::string kdeDesktopFile;
  // _GTK_APPLICATION_ID, when set.
  std::string gtkApplicationId;
};

// A top-level window of this process, mapped and made active.
class OwnWindow {
 public:
  // Opens a connection of its own to the display in DISPLAY, so to the X server this window
  // belongs to another client than the workspace. The properties are set before the window is
  // mapped, so that the window manager finds them when it takes the window over.
  explicit OwnWindow(int x, int y, const WindowNames& names = {}) : connection_(xcb_connect(nullptr, nullptr)) {
    const auto* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    window_ = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), 200, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      0, nullptr);
    // The process id the window claims for itself; the tests compare it with the processID they
    // are told.
    const std::uint32_t pid = static_cast<std::uint32_t>(getpid());
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1,
                        &pid);
    // WM_CLASS is two strings, each ended by a NUL. The names already hold the NUL between them,
    // and this adds the last one: the default of 32 characters becomes 33 bytes.
    const std::string wmClass = names.wmClass + '\0';
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(wmClass.size()), wmClass.data());
    // An empty name leaves the property off the window altogether instead of setting it to an
    // empty string.
    if (!names.kdeDesktopFile.empty())
      xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, atom("_KDE_NET_WM_DESKTOP_FILE"),
                          atom("UTF8_STRING"), 8, static_cast<std::uint32_t>(names.kdeDesktopFile.size()),
                          names.kdeDesktopFile.data());
    if (!names.gtkApplicationId.empty())
      xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, atom("_GTK_APPLICATION_ID"),
                          atom("UTF8_STRING"), 8, static_cast<std::uint32_t>(names.gtkApplicationId.size()),
                          names.gtkApplicationId.data());
    xcb_map_window(connection_, window_);
    // xcb buffers requests. Without the flush xdotool, a separate process, could be asked to
    // activate a window that is not mapped yet.
    xcb_flush(connection_);
    activate();
  }
  // Closing the connection makes the X server destroy the window as well.
  ~OwnWindow() { xcb_disconnect(connection_); }

  // The outcome of the command is not checked, so a caller that needs the window in front must ask
  // the workspace and try again.
  void activate() const {
    const auto id = std::to_string(window_);
    // Asked of the window manager, and the focus given too: openbox may
    // pass over a request while another client's window is newer.
    std::system(("xdotool windowactivate " + id + " windowfocus --sync " + id + " >/dev/null 2>&1").c_str());
  }
  std::uint32_t id() const { return window_; }

 private:
  xcb_atom_t atom(const char* name) {
    // The 0 has the server create the atom if it does not exist yet. The reply is allocated by xcb
    // and has to be freed here, after the atom is copied out.
    auto* reply = xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, strlen(name), name), nullptr);
    const auto atom = reply->atom;
    free(reply);
    return atom;
  }
  xcb_connection_t* connection_;
  xcb_window_t window_;
};

class X11WorkspaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY") || !std::getenv("DESKTOP_SESSION_LOG_DIR"))
      GTEST_SKIP() << "needs tests/support/desktop-session";
    // The session's own data folder, so the entry is installed for this run only.
    const std::filesystem::path entries = std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "applications";
    std::filesystem::create_directories(entries);
    std::ofstream(entries / "QuellmarTestEditor.desktop")
        << "[Desktop Entry]\nType=Application\nName=Test Editor\nExec=true\n";
    // The file name differs from the class, so this entry can be found for QuellmarClaimedClass
    // only through its StartupWMClass.
    std::ofstream(entries / "QuellmarClaimingEntry.desktop")
        << "[Desktop Entry]\nType=Application\nName=Claiming\nExec=true\nStartupWMClass=QuellmarClaimedClass\n";
    // Both entries are complete on disk by now, as the temporary streams close at the end of their
    // statements, so it does not matter when the workspace reads them.
    auto made = makeX11Workspace();
    ASSERT_TRUE(made) << made.error();
    workspace_ = std::move(*made);
  }

  // Declared before app_, which refers to them, and app_ before workspace_, so the workspace is
  // destroyed while the application still exists.
  int argc_ = 1;
  char name_[5] = "test";
  char* argv_[2] = {name_, nullptr};
  QCoreApplication app_{argc_, argv_};
  std::unique_ptr<Workspace> workspace_;

  // The front application once the window manager made `window` active.
  std::optional<RunningApplication> frontOnceActive(const OwnWindow& window) {
    std::optional<RunningApplication> front;
    // Up to 50 tries with 100 ms between them, about 5 seconds plus the time of the commands.
    // After the last try it returns whatever was in front, so callers have to compare the window.
    for (int tries = 0; tries < 50 && !(front && front->window == window.id()); ++tries) {
      window.activate();
      front = workspace_->frontmostApplication();
      if (!front || front->window != window.id()) usleep(100'000);
    }
    return front;
  }
};

TEST_F(X11WorkspaceTest, AWindowsIdentifierIsTheEntryItNamesOrThatClaimsItsClass) {
  // The order of the sources shows in the GTK cases: an id that names no entry gives way to a
  // WM_CLASS that does, but is still returned itself when WM_CLASS names none either. An empty
  // string leaves that property unset.
  const struct {
    const char* name;
    WindowNames names;
    std::optional<std::string> expected;
  } cases[] = {
      {"WM_CLASS names an entry", {}, "QuellmarTestEditor"},
      {"only WM_CLASS, which an entry's StartupWMClass claims",
       {"quellmar-claimed\0QuellmarClaimedClass"s, ""}, "QuellmarClaimingEntry"},
      {"the instance claimed", {"QuellmarClaimedClass\0Other"s, ""}, "QuellmarClaimingEntry"},
      {"KDE's desktop file", {"konsole\0konsole"s, "org.kde.konsole"}, "org.kde.konsole"},
      {"GTK's application id, an entry's", {"quellmar-none\0QuellmarNone"s, "", "QuellmarTestEditor"},
       "QuellmarTestEditor"},
      {"GTK's application id naming no entry, WM_CLASS one (LibreOffice)",
       {"quellmar-test\0QuellmarTestEditor"s, "", "org.example.Suite"}, "QuellmarTestEditor"},
      {"GTK's application id, no entry at all", {"quellmar-none\0QuellmarNone"s, "", "org.example.Suite"},
       "org.example.Suite"},
      {"no entry at all", {"quellmar-none\0QuellmarNone"s, ""}, std::nullopt},
  };
  for (const auto& c : cases) {
    // Lives for one case only, so the window of an earlier case cannot be taken for this one.
    OwnWindow window(200, 150, c.names);
    const auto front = frontOnceActive(window);
    // Stops the test if another window is in front, whose identifier would say nothing about this
    // case.
    ASSERT_TRUE(front && front->window == window.id()) << c.name;
    EXPECT_EQ(front->bundleID, c.expected) << c.name;
  }
}

TEST_F(X11WorkspaceTest, ARealXtermIsDebiansXtermEntry) {
  QProcess xterm;
  xterm.start("xterm", {"-geometry", "40x5+50+50"});
  ASSERT_TRUE(xterm.waitForStarted());
  const pid_t pid = static_cast<pid_t>(xterm.processId());
  std::optional<RunningApplication> front;
  QElapsedTimer waited;
  waited.start();
  // Under load the window can come to the front before xterm has named its
  // class: ask again until the front application has an identifier.
  const auto named = [&] { return front && front->processID == pid && front->bundleID; };
  while (!named() && waited.elapsed() < 10000) {
    // May print several windows, one per line, or none while xterm is still starting. The first
    // line is used, and with no output nothing is activated in this round.
    const auto window = commandOutput("xdotool search --pid " + std::to_string(pid));
    if (!window.empty()) std::system(("xdotool windowactivate --sync " + window.substr(0, window.find('\n')) +
                                      " >/dev/null 2>&1").c_str());
    front = workspace_->frontmostApplication();
    if (!named()) usleep(100'000);
  }
  // Stopped before the assertions, so that a failed one does not leave the terminal open for the
  // tests that follow.
  xterm.kill();
  xterm.waitForFinished();
  ASSERT_TRUE(front && front->processID == pid) << "xterm came to the front";
  EXPECT_EQ(front->bundleID, "debian-xterm") << "WM_CLASS XTerm, claimed by the entry's StartupWMClass";
}

TEST_F(X11WorkspaceTest, NamesTheOwnerOfTheActiveWindowAndWhereTheWindowIs) {
  OwnWindow window(300, 200);
  const std::optional<RunningApplication> front = frontOnceActive(window);
  ASSERT_TRUE(front);
  EXPECT_EQ(front->processID, getpid());
  EXPECT_EQ(front->window, window.id());
  EXPECT_EQ(front->bundleID, "QuellmarTestEditor") << "the desktop entry matching WM_CLASS";

  const auto position = workspace_->rootPosition(window.id());
  ASSERT_TRUE(position);
  const auto info = commandOutput("xwininfo -id " + std::to_string(window.id()));
  // The label is 22 characters long, so the number is read from x + 22; stod skips the blanks
  // before it and stops at the end of the line. xwininfo serves as a second source for the
  // position.
  const auto x = info.find("Absolute upper-left X:");
  const auto y = info.find("Absolute upper-left Y:");
  ASSERT_NE(x, std::string::npos);
  EXPECT_EQ(position->x, std::stod(info.substr(x + 22)));
  EXPECT_EQ(position->y, std::stod(info.substr(y + 22)));
}

// The numbers of an xprop line such as "_NET_FRAME_EXTENTS(CARDINAL) = 1, 1, 21, 1".
std::vector<double> propertyNumbers(const std::string& command) {
  const auto line = commandOutput(command);
  std::vector<double> numbers;
  const auto equals = line.find('=');
  // xprop prints no "=" for a property that is not set. The empty result lets a caller tell that
  // and ask again.
  if (equals == std::string::npos) return numbers;
  std::size_t at = equals + 1;
  while (at < line.size()) {
    // stod reports how many characters it took, leading blanks included. For " 1, 1, 21, 1" the
    // first call takes 2, and the loop below moves past ", " to the next number. The line break
    // has to be skipped too, as stod throws where it finds no number.
    std::size_t used = 0;
    numbers.push_back(std::stod(line.substr(at), &used));
    at += used;
    while (at < line.size() && (line[at] == ',' || line[at] == ' ' || line[at] == '\n')) ++at;
  }
  return numbers;
}

TEST_F(X11WorkspaceTest, TellsAWindowsFrameAndTheWorkArea) {
  OwnWindow window(300, 200);
  const std::string id = std::to_string(window.id());
  std::vector<double> extents;
  // The window manager sets the extents some time after the window is mapped, so they are asked
  // for until all four are there.
  for (int tries = 0; tries < 50 && extents.size() != 4; ++tries) {
    extents = propertyNumbers("xprop -id " + id + " _NET_FRAME_EXTENTS");
    if (extents.size() != 4) usleep(100'000);
  }
  ASSERT_EQ(extents.size(), 4u) << "the window manager frames the window";
  EXPECT_GT(extents[2], 0) << "a title bar";
  const auto position = workspace_->rootPosition(window.id());
  ASSERT_TRUE(position);
  // The extents come as left, right, top, bottom. With 1, 1, 21, 1 the frame starts 1 to the left
  // of the 200 by 100 window and 21 above it, and measures 202 by 122.
  const Rect expected{{position->x - extents[0], position->y - extents[2]},
                      {200 + extents[0] + extents[1], 100 + extents[2] + extents[3]}};
  EXPECT_EQ(workspace_->windowFrame(window.id()), expected);
  EXPECT_EQ(workspace_->windowFrame(0x1fffffff), std::nullopt) << "no such window";

  // Holds x, y, width and height for each desktop in turn, so there may be more than four numbers;
  // the first desktop's are compared.
  const auto area = propertyNumbers("xprop -root _NET_WORKAREA");
  ASSERT_GE(area.size(), 4u);
  EXPECT_EQ(workspace_->workArea(), (Rect{{area[0], area[1]}, {area[2], area[3]}}));
}

// Another process with a window of its own, which it brings to the front
// and then leaves there: it never ends before the test stops it.
pid_t frontWindowOfAnotherProcess() {
  const pid_t other = fork();
  if (other == 0) {
    // Made after the fork, so the child has its own X connection and getpid() gives the child's
    // pid for _NET_WM_PID.
    OwnWindow window(400, 400);
    const auto id = std::to_string(window.id());
    // The window counts as active when the output begins with its id. It tries up to 100 times,
    // 100 ms apart.
    for (int i = 0; i < 100 && commandOutput("xdotool getactivewindow").find(id) != 0; ++i) {
      window.activate();
      usleep(100'000);
    }
    // Ending would close the connection and take the window away. pause returns after a handled
    // signal, hence the loop; the child never gets back into the test code.
    for (;;) pause();
  }
  // Reached in the parent only, which has to kill the child and wait for it.
  return other;
}

TEST_F(X11WorkspaceTest, TellsWhenAnotherProcessComesToTheFront) {
  OwnWindow window(100, 100);
  std::vector<pid_t> activated;
  // Registered before the other process is started, so its activation cannot be missed. No front
  // application is noted as 0.
  auto watch = workspace_->observeActivation([&](const std::optional<RunningApplication>& app) {
    activated.push_back(app ? app->processID : 0);
  });
  const pid_t terminal = frontWindowOfAnotherProcess();
  QElapsedTimer waited;
  waited.start();
  while (std::ranges::find(activated, terminal) == activated.end() && waited.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_NE(std::ranges::find(activated, terminal), activated.end()) << "the other process's window came to the front";
  // Without this, an activation of the test's own window from the start could satisfy the second
  // wait.
  activated.clear();
  // The other window's last activation may still land first, and a busy
  // window manager may pass over a request: asked again now and then, what
  // counts is that coming back to the front is told.
  waited.restart();
  // Starting at -1000 makes the first round ask at once, since 0 + 1000 is over 500; after that it
  // asks about every 500 ms for up to 5 seconds.
  for (qint64 asked = -1000; (activated.empty() || activated.back() != getpid()) && waited.elapsed() < 5000;) {
    if (waited.elapsed() - asked >= 500) {
      window.activate();
      asked = waited.elapsed();
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  ASSERT_FALSE(activated.empty());
  EXPECT_EQ(activated.back(), getpid());
  // The child waits forever, so it is killed, and waitpid then reaps it.
  kill(terminal, SIGKILL);
  waitpid(terminal, nullptr, 0);
}

// Reading the workspace while the active window changes takes the change's
// event off the connection with the answers: it is told all the same.
TEST_F(X11WorkspaceTest, TellsAnActivationThatCameWhileTheWorkspaceWasRead) {
  std::vector<pid_t> activated;
  auto watch = workspace_->observeActivation([&](const std::optional<RunningApplication>& app) {
    activated.push_back(app ? app->processID : 0);
  });
  const pid_t other = frontWindowOfAnotherProcess();
  QElapsedTimer waited;
  waited.start();
  while (std::ranges::find(activated, other) == activated.end() && waited.elapsed() < 10000) {
    // The answer is not used. The call is there to read from the connection between rounds of the
    // event loop, so that the activation can arrive together with a reply.
    [[maybe_unused]] const auto front = workspace_->frontmostApplication();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  EXPECT_NE(std::ranges::find(activated, other), activated.end());
  kill(other, SIGKILL);
  waitpid(other, nullptr, 0);
}

// Uses no fixture, so it also runs outside the desktop session. Each block restores the
// environment before the next one changes it.
TEST(X11Workspace, RefusesToStartWithoutAnX11Session) {
  {
    ScopedEnvironment display("DISPLAY", std::nullopt);
    EXPECT_EQ(makeX11Workspace().error(), "Quellmar needs an X11 display (DISPLAY is not set).");
  }
  {
    ScopedEnvironment display("DISPLAY", ":0");
    ScopedEnvironment wayland("WAYLAND_DISPLAY", "wayland-0");
    EXPECT_FALSE(makeX11Workspace());
  }
  {
    ScopedEnvironment display("DISPLAY", ":999");
    EXPECT_EQ(makeX11Workspace().error(), "Could not open the X11 display :999.");
  }
}

}  // namespace
}  // namespace quellmar::platform
