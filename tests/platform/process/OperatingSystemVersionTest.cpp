#include "platform/process/OperatingSystemVersion.h"

#include <gtest/gtest.h>

namespace quellmar::platform {
namespace {

TEST(OperatingSystemVersion, PrettyNameOfOsRelease) {
  struct Case {
    std::string_view osRelease;
    std::string expected;
  };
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

TEST(OperatingSystemVersion, NamesTheKernel) {
  EXPECT_EQ(operatingSystemVersionString("Debian GNU/Linux 12 (bookworm)", "6.1.0-18-amd64"),
            "Debian GNU/Linux 12 (bookworm), kernel 6.1.0-18-amd64");
  EXPECT_EQ(operatingSystemVersionString("Linux", ""), "Linux");
  EXPECT_TRUE(operatingSystemVersionString().find(", kernel ") != std::string::npos);
}

}  // namespace
}  // namespace quellmar::platform
