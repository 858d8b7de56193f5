// What the programs a test starts print (a browser's warnings by the
// hundred) goes to the session's logs, so that a failed test's output shows
// the failure; the failure names the log.
#include "FieldHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace quellmar::testing {
namespace {

using namespace std::chrono_literals;

TEST(StartedProgramOutput, GoesToTheSessionsLogAndTheFailureNamesIt) {
  const char* folder = std::getenv("DESKTOP_SESSION_LOG_DIR");
  if (!folder) GTEST_SKIP() << "needs tests/support/desktop-session";
  const auto log = std::filesystem::path(folder) / "sh.log";
  std::filesystem::remove(log);

  const auto started =
      DesktopProcess::start({"sh", "-c", "echo said on standard output; echo said on standard error >&2"}, {}, false,
                            300ms);
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), "sh's window never became active (its output: " + log.string() + ")");
  std::ifstream written(log);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}),
            "said on standard output\nsaid on standard error\n");
}

}  // namespace
}  // namespace quellmar::testing
