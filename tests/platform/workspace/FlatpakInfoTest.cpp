/*
 * Checks how the application id is read from the text of a Flatpak info file, and that processes
 * without such a file give none.
 */
#include "platform/workspace/linux/FlatpakInfo.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace quellmar::platform {
namespace {

TEST(FlatpakInfo, TheApplicationIdIsTheNameOfTheApplicationGroup) {
  // The name under Instance must not be taken, nor the key "names" for "name"; an empty value
  // counts as no id.
  const std::pair<std::string_view, std::optional<std::string>> cases[] = {
      {"[Application]\nname=org.kde.konsole\nruntime=runtime/org.kde.Platform/x86_64/6.7\n", "org.kde.konsole"},
      {"[Instance]\nname=wrong\n\n[Application]\r\nname = org.gnome.Console \r\n", "org.gnome.Console"},
      {"[Runtime]\nname=org.freedesktop.Platform\n", std::nullopt},
      {"[Application]\nnames=x\nname=\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [info, id] : cases) EXPECT_EQ(flatpakApplicationID(info), id) << info;
}

TEST(FlatpakInfo, AProcessOutsideASandboxHasNone) {
  // This holds only while the test itself runs outside a Flatpak sandbox.
  EXPECT_EQ(flatpakApplicationIDOf(getpid()), std::nullopt);
  EXPECT_EQ(flatpakApplicationIDOf(0x7fffffff), std::nullopt) << "no such process";
}

}  // namespace
}  // namespace quellmar::platform
