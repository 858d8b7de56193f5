#include "platform/util/FileContents.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/ChildProcess.h"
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

// Neither a FIFO without a writer nor an endless device holds the read up
// (in a child with an alarm, so that one that would fails the test).
TEST(FileContents, ReadsOnlyRegularFilesAndNeverWaits) {
  TemporaryFolder folder;
  const auto fifo = folder.path() / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const auto device = folder.path() / "device";
  std::filesystem::create_symlink("/dev/zero", device);
  const auto file = folder.path() / "file";
  ASSERT_TRUE(writeFileAtomically(file, "text"));
  const auto link = folder.path() / "link";
  std::filesystem::create_symlink(file, link);

  for (const auto& path : {fifo, device, folder.path()}) {
    SCOPED_TRACE(path.string());
    const int status = inChildProcess([&] {
      alarm(2);
      const auto read = readFileContents(path);
      return !read && read.error() == notARegularFile() ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
  }
  EXPECT_EQ(notARegularFile().message(), "not a regular file");
  EXPECT_EQ(readFileContents(link), "text");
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
