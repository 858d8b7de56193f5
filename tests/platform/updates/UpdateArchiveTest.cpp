/*
 * Feeds real tar files to unpackUpdateArchive and checks both its answer and what ends up on disk.
 * Tests that use the fixture's unpack start from a small valid install tree and append the entries
 * under test, so a refusal comes from those additions. The unpack helper writes the tar, creates
 * the staging folder and runs the unpacker; the corrupt-archive test does these steps itself
 * because its bytes are no tar. Hostile entries must give notVerified, while unreadable bytes give
 * installFailed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "UpdateFixtures.h"
#include "platform/updates/linux/UpdateArchive.h"
#include "support/TemporaryFolder.h"

namespace quellmar::platform {
namespace {

using testing::ArchiveEntry;
using Kind = ArchiveEntry::Kind;

class UpdateArchiveTest : public ::testing::Test {
 protected:
  // Creates only the last folder of the staging path and leaves an existing one as it is, so a
  // test that calls this in a loop must empty staging first. The tar is overwritten on each call.
  std::expected<void, UpdateError> unpack(const std::vector<ArchiveEntry>& entries) {
    testing::writeTarArchive(archive(), entries);
    std::filesystem::create_directory(staging());
    return unpackUpdateArchive(archive(), staging());
  }
  std::filesystem::path archive() const { return folder.path() / "update.tar"; }
  // Staging sits two levels down, so one ".." too many lands in "top" and two land in the
  // temporary folder, where the tests can look for strays.
  std::filesystem::path staging() const { return folder.path() / "top" / "staging"; }

  TemporaryFolder folder;
  // create_directory makes no missing parents, so "top" must exist before unpack creates staging.
  void SetUp() override { std::filesystem::create_directory(folder.path() / "top"); }
};

TEST_F(UpdateArchiveTest, UnpacksFilesFoldersAndLinksThatStayInside) {
  auto entries = testing::installTree("0.2.0", 7);
  entries.push_back({.path = "./bin/q", .kind = Kind::symlink, .contents = "quellmar"});
  // A symbolic link is resolved from its own folder: two steps up from share/quellmar reach the
  // staging root, then bin/quellmar. Climbing is allowed as long as the result stays inside.
  entries.push_back({.path = "share/quellmar/up", .kind = Kind::symlink, .contents = "../../bin/./quellmar"});
  // A hard link names its target from the archive root, not from the folder it lies in.
  entries.push_back({.path = "share/copy", .kind = Kind::hardlink, .contents = "bin/quellmar"});
  entries.push_back({.path = "bin/setuid", .contents = "x", .mode = 04755});
  ASSERT_TRUE(unpack(entries).has_value());
  EXPECT_TRUE(std::filesystem::is_regular_file(staging() / "quellmar-install.json"));
  EXPECT_EQ(std::filesystem::read_symlink(staging() / "bin/q"), "quellmar");
  // True only when both paths are the same file on disk, so a plain copy would fail here.
  EXPECT_TRUE(std::filesystem::equivalent(staging() / "share/copy", staging() / "bin/quellmar"));
  struct stat status {};
  ASSERT_EQ(::stat((staging() / "bin/quellmar").c_str(), &status), 0);
  EXPECT_TRUE(status.st_mode & S_IXUSR);
  ASSERT_EQ(::stat((staging() / "bin/setuid").c_str(), &status), 0);
  EXPECT_FALSE(status.st_mode & S_ISUID) << "set-id bits are never restored";
}

TEST_F(UpdateArchiveTest, RefusesEntriesThatLeaveTheStagingFolderOrAreNotFiles) {
  const struct {
    const char* what;
    ArchiveEntry entry;
  } cases[] = {
      {"an absolute path", {.path = "/tmp/quellmar-escape", .contents = "x"}},
      {"a path up and out", {.path = "bin/../../escape", .contents = "x"}},
      {"a leading ..", {.path = "../escape", .contents = "x"}},
      {"an absolute link", {.path = "bin/out", .kind = Kind::symlink, .contents = "/etc/passwd"}},
      {"a link up and out", {.path = "bin/out", .kind = Kind::symlink, .contents = "../../escape"}},
      {"a hard link out", {.path = "bin/out", .kind = Kind::hardlink, .contents = "../escape"}},
      {"a hard link to an absolute path", {.path = "bin/out", .kind = Kind::hardlink, .contents = "/etc/passwd"}},
      {"a pipe", {.path = "bin/pipe", .kind = Kind::fifo}},
      {"a device", {.path = "bin/null", .kind = Kind::characterDevice}},
  };
  // The bad entry comes last, after a complete valid tree, so good entries ahead of it must not
  // soften the verdict.
  for (const auto& test : cases) {
    // A refused unpack may leave files behind; clearing them keeps one case from colouring the
    // next.
    std::filesystem::remove_all(staging());
    std::filesystem::remove(folder.path() / "escape");
    auto entries = testing::installTree("0.2.0", 7);
    entries.push_back(test.entry);
    EXPECT_EQ(unpack(entries), std::unexpected(UpdateError::notVerified)) << test.what;
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "escape")) << test.what;
    // Traced from staging, "bin/../../escape" goes into bin, back to staging, then up to "top", so
    // the stray would be top/escape.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "top" / "escape")) << test.what;
  }
}

// Each link stays inside as written; followed together they lead out.
TEST_F(UpdateArchiveTest, RefusesLinksThatLeadOutTogether) {
  // The hard link case aims here: t is "s/..", s is staging itself, so its parent is "top" and
  // t/victim is this file. Read as plain text, "s/.." would seem to be staging.
  const auto victim = folder.path() / "top" / "victim";
  const struct {
    const char* what;
    std::vector<ArchiveEntry> entries;
  } cases[] = {
      {"a link through a link to the top",
       {{.path = "s", .kind = Kind::symlink, .contents = "."}, {.path = "l", .kind = Kind::symlink, .contents = "s/.."}}},
      {"the same, the outer link first",
       {{.path = "l", .kind = Kind::symlink, .contents = "s/.."}, {.path = "s", .kind = Kind::symlink, .contents = "."}}},
      {"a hard link through them",
       {{.path = "s", .kind = Kind::symlink, .contents = "."},
        {.path = "t", .kind = Kind::symlink, .contents = "s/.."},
        {.path = "h", .kind = Kind::hardlink, .contents = "t/victim"}}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    std::filesystem::remove_all(staging());
    // The unnamed stream closes at the end of the statement, so the victim is complete on disk
    // before unpacking starts.
    std::ofstream(victim) << "outside";
    auto entries = testing::installTree("0.2.0", 7);
    entries.insert(entries.end(), test.entries.begin(), test.entries.end());
    EXPECT_EQ(unpack(entries), std::unexpected(UpdateError::notVerified));
    // A hard link made through t would raise the count to 2, even if unpack then reported an
    // error.
    EXPECT_EQ(std::filesystem::hard_link_count(victim), 1u);
  }
}

// Here lib points at bin, inside staging, yet lib/through must not appear as bin/through. The test
// asks only for a failure, not for a particular error.
TEST_F(UpdateArchiveTest, RefusesWritingThroughALinkEvenOneThatStaysInside) {
  auto entries = testing::installTree("0.2.0", 7);
  entries.push_back({.path = "lib", .kind = Kind::symlink, .contents = "bin"});
  entries.push_back({.path = "lib/through", .contents = "x"});
  EXPECT_FALSE(unpack(entries).has_value());
  EXPECT_FALSE(std::filesystem::exists(staging() / "bin" / "through"));
}

TEST_F(UpdateArchiveTest, ACorruptArchiveFailsToInstall) {
  std::filesystem::create_directory(staging());
  {
    std::ofstream out(archive(), std::ios::binary);
    out << std::string(2048, '\x7f');
  }
  EXPECT_EQ(unpackUpdateArchive(archive(), staging()), std::unexpected(UpdateError::installFailed));
}

}  // namespace
}  // namespace quellmar::platform
