#include "platform/workspace/linux/LinkOpening.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/util/FileContents.h"
#include "support/ScopedEnvironment.h"
#include "support/BlockedTerminationSignals.h"
#include "support/TemporaryFolder.h"

namespace quellmar::platform {
namespace {

namespace fs = std::filesystem;

// Whether process `pid` has ended (it may linger as a zombie until reaped).
bool hasEnded(pid_t pid) {
  const auto stat = readFileContents("/proc/" + std::to_string(pid) + "/stat", 4096);
  if (!stat) return true;
  // The program name stands in parentheses and may itself hold a ")", so the last one is looked
  // for. In "42 (sleep) Z 1" the state follows it.
  const auto state = stat->rfind(')');
  return state == std::string::npos || stat->compare(state, 3, ") Z") == 0;
}

TEST(LinkOpening, HandsTheURLToXdgOpenAsOneArgumentOrSaysItCouldNotStart) {
  const TemporaryFolder bin;
  const fs::path record = bin.path() / "argv";
  // The script writes the argument count and the arguments to a .part file and then renames it, so
  // the polling loop never sees a half-written record.
  std::ofstream(bin.path() / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" << record.string()
                                         << ".part\"\nmv \"" << record.string() << ".part\" \"" << record.string()
                                         << "\"\n";
  fs::permissions(bin.path() / "xdg-open", fs::perms::owner_all);
  {
    const ScopedEnvironment path("PATH", bin.path().string() + ":/usr/bin:/bin");
    // A shell would expand or split at these characters; the leading 1 in the record shows that a
    // single argument arrived.
    const std::string url = "https://example.org/a?b=$(touch%20x)&c='d';e";
    ASSERT_TRUE(openWithXdgOpen(url));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!fs::exists(record) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(readFileContents(record, 4096), "1\n" + url + "\n");
  }
  const ScopedEnvironment nowhere("PATH", (bin.path() / "empty").string());
  const auto failed = openWithXdgOpen("https://example.org");
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().starts_with("xdg-open could not be started")) << failed.error();
}

// The application blocks SIGTERM and SIGINT on every thread; the handler it
// starts must still end when the session sends it SIGTERM.
TEST(LinkOpening, TheStartedProgramEndsOnSIGTERMThoughTheCallerBlocksIt) {
  // A blocked signal mask is inherited through fork and exec, so the started program would ignore
  // SIGTERM unless the mask is reset for it.
  const testing::BlockedTerminationSignals blocked;
  const TemporaryFolder bin;
  const fs::path pidFile = bin.path() / "pid";
  // With exec, sleep takes over the shell's process, so the pid written from $$ is the one that
  // gets the signal.
  std::ofstream(bin.path() / "xdg-open") << "#!/bin/sh\necho $$ > \"" << pidFile.string() << ".part\"\nmv \""
                                         << pidFile.string() << ".part\" \"" << pidFile.string()
                                         << "\"\nexec sleep 30\n";
  fs::permissions(bin.path() / "xdg-open", fs::perms::owner_all);
  const ScopedEnvironment path("PATH", bin.path().string() + ":/usr/bin:/bin");

  ASSERT_TRUE(openWithXdgOpen("https://example.org"));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!fs::exists(pidFile) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const auto pidText = readFileContents(pidFile, 64);
  ASSERT_TRUE(pidText);
  const pid_t pid = std::stoi(*pidText);

  ASSERT_EQ(kill(pid, SIGTERM), 0);
  const auto ended = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (!hasEnded(pid) && std::chrono::steady_clock::now() < ended)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The result is kept before SIGKILL is sent, so that the cleanup cannot turn a failure into a
  // pass.
  const bool endedBySigterm = hasEnded(pid);
  if (!endedBySigterm) kill(pid, SIGKILL);
  EXPECT_TRUE(endedBySigterm) << "the program ignored SIGTERM";
}

}  // namespace
}  // namespace quellmar::platform
