/*
 * Checks how the description of the system is put together: a name read from os-release text, then
 * the session type and the desktop where they are known. The first two tests pass everything in as
 * arguments and so do not depend on the machine; the last sets the environment.
 */
#include "platform/process/OperatingSystemVersion.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "support/ScopedEnvironment.h"

namespace quellmar::platform {
namespace {

TEST(OperatingSystemVersion, PrettyNameOfOsRelease) {
  struct Case {
    std::string_view osRelease;
    std::string expected;
  };
  // Inside double quotes a backslash keeps the next character, so \$x gives $x. The key must match
  // whole, as XPRETTY_NAME shows, and a missing or empty name falls back to Linux.
  const Case cases[] = {
      {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n",
       "Debian GNU/Linux 12 (bookworm)"},
      {"PRETTY_NAME='Fedora Linux 40'", "Fedora Linux 40"},
      {"PRETTY_NAME=Arch", "Arch"},
      {"PRETTY_NAME=\"Say \\\"hi\\\" \\\\ \\$x\"\n", "Say \"hi\" \\ $x"},
      {"NAME=Something\nXPRETTY_NAME=\"no\"\n", "Linux"},
      {"PRETTY_NAME=\"\"\n", "Linux"},
      {"", "Linux"},
  };
  for (const Case& c : cases) EXPECT_EQ(osReleasePrettyName(c.osRelease), c.expected) << c.osRelease;
}

TEST(OperatingSystemVersion, NamesTheSessionTypeAndTheDesktop) {
  // An empty part is left out together with its comma.
  const std::vector<std::tuple<std::string_view, std::string_view, std::string>> cases{
      {"x11", "GNOME", "Debian GNU/Linux 12 (bookworm), x11 session, GNOME"},
      {"wayland", "ubuntu:GNOME", "Debian GNU/Linux 12 (bookworm), wayland session, ubuntu:GNOME"},
      {"", "KDE", "Debian GNU/Linux 12 (bookworm), KDE"},
      {"x11", "", "Debian GNU/Linux 12 (bookworm), x11 session"},
      {"", "", "Debian GNU/Linux 12 (bookworm)"},
  };
  for (const auto& [session, desktop, expected] : cases)
    EXPECT_EQ(operatingSystemVersionString("Debian GNU/Linux 12 (bookworm)", session, desktop), expected);
}

TEST(OperatingSystemVersion, ReadsTheSessionFromTheEnvironment) {
  const ScopedEnvironment session("XDG_SESSION_TYPE", "x11");
  const ScopedEnvironment desktop("XDG_CURRENT_DESKTOP", "XFCE");
  // Only the end is compared, since the name before it is the machine's own.
  EXPECT_TRUE(operatingSystemVersionString().ends_with(", x11 session, XFCE")) << operatingSystemVersionString();
}

}  // namespace
}  // namespace quellmar::platform
