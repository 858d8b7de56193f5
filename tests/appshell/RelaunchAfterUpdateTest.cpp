// After an update the running copy starts the new one and quits. The new
// copy must find the application's name on the session bus and its
// shortcut on the X server free, even while the old one is still winding
// down: otherwise it would hand itself over to the old copy, or find its
// shortcut taken.
#include "app/root/AppDelegate.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <variant>

#include "LaunchedQuellmar.h"
#include "app/AppModel.h"
#include "app/Preferences.h"
#include "app/root/CorrectorRuntime.h"
#include "app/root/SingleInstance.h"
#include "platform/bundle/BuildInfo.h"
#include "platform/concurrency/EventLoopExecutor.h"
#include "platform/concurrency/linux/QtEventLoop.h"
#include "platform/input/linux/X11Input.h"
#include "platform/log/fake/LogCapture.h"
#include "platform/pasteboard/ClipboardLoan.h"
#include "platform/util/FileContents.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace quellmar {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs Qt's loop until `done` holds or `limit` has passed.
template <class Done>
bool runQtUntil(Done done, std::chrono::milliseconds limit) {
  QElapsedTimer waited;
  waited.start();
  while (!done() && waited.elapsed() < limit.count()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

// Whether another client could grab `shortcut` now, on a connection of its own.
bool isFree(const Shortcut& shortcut) {
  auto input = platform::X11Input::create();
  if (!input) return false;
  auto& hotKeys = (*input)->hotKeys();
  const auto grabbed = hotKeys.registerHotKey(shortcut.keyCode, shortcut.modifiers, {});
  if (!grabbed) return false;
  hotKeys.unregisterHotKey(*grabbed);
  return true;
}

TEST(RelaunchAfterUpdate, TheNewCopyFindsTheNameAndTheShortcutFree) {
  if (!std::getenv("DESKTOP_SESSION_LOG_DIR")) GTEST_SKIP() << "needs tests/support/desktop-session";
  testing::switchAccessibilityOn();
  TemporaryFolder config;
  fs::create_directories(config.path() / "quellmar");
  std::ofstream(config.path() / "quellmar" / "settings.json") << R"({"hasCompletedOnboarding": true})";
  const ScopedEnvironment settings("XDG_CONFIG_HOME", config.path().string());
  // The program the update put in place: the executable, saying its process
  // id and writing what it says to a file.
  TemporaryFolder started;
  const fs::path newCopy = started.path() / "quellmar";
  const fs::path newLog = started.path() / "stderr";
  std::ofstream(newCopy) << "#!/bin/sh\necho $$ >'" << (started.path() / "pid").string() << "'\nexec '"
                         << QUELLMAR_EXECUTABLE << "' 2>'" << newLog.string() << "'\n";
  fs::permissions(newCopy, fs::perms::owner_all);
  const auto saidByNewCopy = [&] { return platform::readFileContents(newLog).value_or(""); };

  // The running copy, in this process. What it leaves held at the moment it
  // starts the new copy is seen then, before the new copy can be quick or
  // slow about taking it.
  int argc = 1;
  char name[] = "quellmar";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  platform::LogCapture logs;
  auto claim = SingleInstance::claim(platform::build_info::appID, std::nullopt, 20s);
  auto* instance = std::get_if<std::unique_ptr<SingleInstance>>(&claim);
  ASSERT_TRUE(instance && *instance) << "another copy runs";
  platform::QtEventLoop loop;
  struct AtStart {
    std::optional<pid_t> nameOwner;
    bool shortcutFree = false;
  };
  std::optional<AtStart> atStart;
  Shortcut shortcut;
  bool quitRequested = false;
  AppDelegate running(
      {platform::EventLoopExecutor(loop), CorrectorRuntime::shared().clock(), [&] { quitRequested = true; },
       platform::ClipboardLoan::isOut},
      nullptr,
      [&](const fs::path& executable) {
        atStart = AtStart{testing::nameOwner(), isFree(shortcut)};
        return QProcess::startDetached(QString::fromStdString(executable.string()), {});
      },
      instance->get());
  running.launch();
  const auto armedBothTriggers = [&] {
    const auto lines = logs.messages();
    return std::ranges::find(lines, "Triggers armed: 3") != lines.end();
  };
  ASSERT_TRUE(runQtUntil(armedBothTriggers, 20s));
  shortcut = running.model()->preferences().hotKey().get();
  ASSERT_EQ(testing::nameOwner(), getpid());
  ASSERT_FALSE(isFree(shortcut));

  running.relaunch(newCopy);
  ASSERT_TRUE(atStart);
  EXPECT_EQ(atStart->nameOwner, std::nullopt) << "the name was still held";
  EXPECT_TRUE(atStart->shortcutFree) << "the shortcut was still grabbed";
  // This copy does not end here, as a slow quit would keep it a while: the
  // new one must not need it gone.
  EXPECT_TRUE(runQtUntil([&] { return saidByNewCopy().find("Triggers armed: ") != std::string::npos; }, 20s))
      << saidByNewCopy();
  EXPECT_NE(saidByNewCopy().find("Triggers armed: 3"), std::string::npos) << saidByNewCopy();
  EXPECT_EQ(saidByNewCopy().find("Hot key registration refused"), std::string::npos) << saidByNewCopy();
  const pid_t newPid = std::stoi(platform::readFileContents(started.path() / "pid").value_or("0"));
  EXPECT_EQ(testing::nameOwner(), newPid);
  EXPECT_TRUE(runQtUntil([&] { return quitRequested; }, 5s)) << "the old copy quits";

  testing::LaunchedQuellmar quitter({"--quit"});
  EXPECT_TRUE(runQtUntil([&] { return !quitter.isRunning(); }, 20s));
  EXPECT_TRUE(runQtUntil([] { return !testing::nameOwner(); }, 10s));
  // It runs in a session of its own, out of the test session's reach.
  if (newPid > 0 && !testing::waitFor([&] { return kill(newPid, 0) != 0; }, 5s)) kill(newPid, SIGKILL);
}

}  // namespace
}  // namespace quellmar
