#include "platform/util/FileContents.h"

#include <gtest/gtest.h>

#include "support/TemporaryFolder.h"

namespace quellmar::platform {
namespace {

TEST(FileContents, WritesReplacesAndReadsBack) {
  TemporaryFolder folder;
  const auto path = folder.path() / "new" / "folders" / "file";
  ASSERT_TRUE(writeFileAtomically(path, "first\n"));
  EXPECT_EQ(readFileContents(path), "first\n");
  ASSERT_TRUE(writeFileAtomically(path, std::string("second\0line", 11)));
  EXPECT_EQ(readFileContents(path), std::string("second\0line", 11));
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // Nothing but the file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()), {}), 1);
}

TEST(FileContents, FailuresLeaveTheOldFile) {
  TemporaryFolder folder;
  const auto missing = readFileContents(folder.path() / "missing");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);

  // A folder where the file should be cannot be read nor replaced.
  const auto occupied = folder.path() / "occupied";
  std::filesystem::create_directories(occupied / "inside");
  EXPECT_FALSE(readFileContents(occupied));
  EXPECT_FALSE(writeFileAtomically(occupied, "x"));
  EXPECT_TRUE(std::filesystem::is_directory(occupied / "inside"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);

  // A file where a folder should be.
  const auto blocker = folder.path() / "blocker";
  ASSERT_TRUE(writeFileAtomically(blocker, "kept"));
  EXPECT_FALSE(writeFileAtomically(blocker / "file", "x"));
  EXPECT_EQ(readFileContents(blocker), "kept");
}

TEST(FileContents, ABoundedReadRefusesALongerFile) {
  TemporaryFolder folder;
  const auto path = folder.path() / "file";
  // Around the bound and around the read buffer's size.
  for (const std::size_t size : {0uz, 1uz, 16383uz, 16384uz, 16385uz, 40000uz}) {
    const std::string contents(size, 'x');
    ASSERT_TRUE(writeFileAtomically(path, contents));
    for (const std::size_t bound : {size, size + 1}) EXPECT_EQ(readFileContents(path, bound), contents) << size;
    if (size == 0) continue;
    const auto refused = readFileContents(path, size - 1);
    ASSERT_FALSE(refused) << size;
    EXPECT_EQ(refused.error(), std::errc::file_too_large);
  }
}

}  // namespace
}  // namespace quellmar::platform
