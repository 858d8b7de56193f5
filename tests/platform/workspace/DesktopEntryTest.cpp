/*
 * Parses small desktop entries given as strings and checks the name that would be shown, then goes
 * through real files to check the size limit. The first test calls parseDesktopEntry directly; the
 * second writes files into an applications folder and asks a DesktopEntryDirectory for them by id,
 * so the bound is tested where files are read.
 */
#include "platform/workspace/linux/DesktopEntry.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/workspace/linux/DesktopEntryDirectory.h"
#include "support/TemporaryFolder.h"

namespace quellmar::platform {
namespace {

// Names go into rows and problem reports: nothing in them may break a line,
// and a blank one names nothing.
TEST(DesktopEntry, NamesAreShownWithoutControlCharactersAndBlankOnesCountAsMissing) {
  struct Case {
    const char* name;
    std::string contents;
    std::optional<std::u16string> shown;
  };
  // The literals are split after \x01 and \x7F because a hex escape takes in every hex digit that
  // follows: "\x7FC" would be one character. The bytes C2 85 are U+0085 in UTF-8, a control
  // character beyond ASCII.
  const Case cases[] = {
      {"line break escape", "[Desktop Entry]\nName=Editor\\n### Injected heading\n", u"Editor ### Injected heading"},
      {"raw control characters", "[Desktop Entry]\nName=A\x01" "B\x7F" "C\xC2\x85" "D\t\n", u"A B C D"},
      {"escapes at the ends", "[Desktop Entry]\nName=\\n\\tEditor\\r\n", u"Editor"},
      {"empty", "[Desktop Entry]\nName=\n", std::nullopt},
      {"only blanks and breaks", "[Desktop Entry]\nName=\\s\\n\\t\n", std::nullopt},
      {"group line with trailing blanks", "[Desktop Entry] \t\nName=Editor\n", u"Editor"},
      {"byte order mark", "\xEF\xBB\xBF[Desktop Entry]\nName=Editor\n", u"Editor"},
      {"indented lines", "  # comment\n\t[Desktop Entry]\n  Name = Editor\n", u"Editor"},
      {"another group with blanks", "[Desktop Action new] \nName=New Window\n", std::nullopt},
  };
  for (const auto& [name, contents, shown] : cases) {
    const auto entry = parseDesktopEntry(contents);
    EXPECT_EQ(entry ? std::optional(entry->displayName) : std::nullopt, shown) << name;
  }
}

TEST(DesktopEntry, AFileOverTheBoundCountsAsNotInstalled) {
  TemporaryFolder data;
  const auto applications = data.path() / "applications";
  std::filesystem::create_directories(applications);
  // An entry that a comment pads to `size` bytes.
  const auto write = [&](const std::string& id, std::size_t size) {
    std::string entry = "[Desktop Entry]\nName=Padded\n#";
    // The header and the "#" take 29 bytes, so for 65536 this adds 65506 times x and the line
    // break, which makes the file exactly `size` bytes long.
    entry += std::string(size - entry.size() - 1, 'x') + "\n";
    std::ofstream(applications / (id + ".desktop"), std::ios::binary) << entry;
  };
  write("org.example.AtTheBound", 64 * 1024);
  write("org.example.OverTheBound", 64 * 1024 + 1);
  const DesktopEntryDirectory directory({data.path()});
  EXPECT_TRUE(directory.application("org.example.AtTheBound"));
  EXPECT_EQ(directory.application("org.example.OverTheBound"), std::nullopt);
}

}  // namespace
}  // namespace quellmar::platform
