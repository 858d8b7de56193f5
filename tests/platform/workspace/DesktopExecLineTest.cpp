/*
 * Checks both directions of the Exec line: splitting one into arguments, finding the program it
 * runs, and writing a line for a given path. The last two meet in a round trip, where a written
 * line is put into an entry, parsed again and must give the same path. Paths that cannot be
 * written must give no line at all.
 */
#include "platform/workspace/linux/DesktopExecLine.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/workspace/linux/DesktopEntryKeys.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace quellmar::platform {
namespace {

namespace fs = std::filesystem;
using Arguments = std::vector<std::string>;

TEST(DesktopExecLine, SplitsArgumentsAsTheDesktopEntryRulesSay) {
  // Inside quotes a backslash escapes only the quote, backtick, dollar sign and backslash, so \n
  // stays as two characters. A field code is dropped: %U leaves no argument, while --file=%f
  // leaves "--file=".
  const std::pair<std::string, std::optional<Arguments>> cases[] = {
      {"", Arguments{}},
      {"/usr/bin/app  --flag\tx", Arguments{"/usr/bin/app", "--flag", "x"}},
      {R"("/opt/my app/run" "")", Arguments{"/opt/my app/run", ""}},
      {R"("a \" \` \$ \\ \n b")", Arguments{R"(a " ` $ \ \n b)"}},
      {"app %U --file=%f", Arguments{"app", "--file="}},
      {"\"100%% sure\" %%", Arguments{"100% sure", "%"}},
      {"pre\"quoted part\"post", Arguments{"prequoted partpost"}},
      {"\"open", std::nullopt},
  };
  for (const auto& [exec, expected] : cases) EXPECT_EQ(execArguments(exec), expected) << exec;
}

TEST(DesktopExecLine, FindsTheProgramAnEntryRuns) {
  TemporaryFolder bin;
  const fs::path tool = bin.path() / "tool";
  std::ofstream(tool) << "#!/bin/sh\n";
  fs::permissions(tool, fs::perms::owner_all);
  std::ofstream(bin.path() / "notRunnable") << "data";
  fs::permissions(bin.path() / "notRunnable", fs::perms::owner_read);
  ScopedEnvironment path("PATH", "relative:" + bin.path().string() + ":/usr/bin");

  // A bare name must be an executable file in an absolute PATH folder, whereas an absolute path is
  // given back without the test having created it. A leading env is passed over together with its
  // assignments; with nothing after them there is no program.
  const std::pair<std::string, std::optional<fs::path>> cases[] = {
      {"/opt/app/run --x", "/opt/app/run"},
      {"tool %F", tool},
      {"env LANG=C FOO=bar tool", tool},
      {"/usr/bin/env \"/opt/100%% app\"", "/opt/100% app"},
      {"env", std::nullopt},
      {"env A=1", std::nullopt},
      {"notRunnable", std::nullopt},
      {"missing", std::nullopt},
      {"./tool", std::nullopt},
      {"", std::nullopt},
      {"\"/opt/unclosed", std::nullopt},
  };
  for (const auto& [exec, expected] : cases) EXPECT_EQ(execProgram(exec), expected) << exec;
}

TEST(DesktopExecLine, WritesEveryPathSoThatItReadsBackWhole) {
  const fs::path paths[] = {
      "/usr/bin/quellmar",
      "/opt/my apps/Quellmar",
      "/home/u/$HOME/`id`/\"quoted\"/100%/back\\slash/;semicolon'single",
      "/home/ü/Prügramme/クエル",
      "/tmp/\\\\double",
  };
  for (const fs::path& path : paths) {
    const auto line = execLineRunning(path);
    ASSERT_TRUE(line) << path;
    // Reading the line through the entry parser first matters, since a value in a file has its own
    // escapes besides the quoting of Exec.
    const auto keys = desktopEntryKeys("[Desktop Entry]\nExec=" + *line + "\n");
    EXPECT_EQ(execProgram(keys.at("Exec")), path) << *line;
  }
}

TEST(DesktopExecLine, RefusesPathsAnEntryCannotHold) {
  // The byte 0xFF never occurs in UTF-8, so that path cannot be text in an entry.
  for (const char* path : {"/tmp/new\nline", "/tmp/tab\there", "/tmp/del\x7f", "/tmp/bad\xff utf8", "/tmp/cr\r"})
    EXPECT_EQ(execLineRunning(path), std::nullopt) << path;
}

}  // namespace
}  // namespace quellmar::platform
