/*
 * Moves a folder to the trash and checks the three results: the original is gone, its contents lie
 * under files, and a .trashinfo record names where it came from. Trashing the same path again must
 * then fail with a message.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/util/FileContents.h"
#include "platform/workspace/linux/LinkOpening.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace quellmar::platform {
namespace {

namespace fs = std::filesystem;

// GLib reads XDG_DATA_HOME once per process: this is the only test here that trashes.
TEST(Trash, MovesAFolderWithItsContentsIntoTheUsersTrash) {
  TemporaryFolder root;
  const ScopedEnvironment data("XDG_DATA_HOME", (root.path() / "data").string());
  // The model and the data folder share one root and so one filesystem, for which GLib uses the
  // trash in XDG_DATA_HOME.
  const fs::path model = root.path() / "hub" / "models--org--model";
  fs::create_directories(model / "snapshots" / "abc");
  std::ofstream(model / "snapshots" / "abc" / "config.json") << "{}";

  ASSERT_TRUE(moveToTrash(model));
  EXPECT_FALSE(fs::exists(model));
  const fs::path trash = root.path() / "data" / "Trash";
  EXPECT_EQ(readFileContents(trash / "files" / "models--org--model" / "snapshots" / "abc" / "config.json"), "{}");
  const auto info = readFileContents(trash / "info" / "models--org--model.trashinfo");
  ASSERT_TRUE(info);
  EXPECT_NE(info->find("Path=" + model.string()), std::string::npos) << *info;

  const auto missing = moveToTrash(model);
  ASSERT_FALSE(missing);
  EXPECT_FALSE(missing.error().empty());
}

}  // namespace
}  // namespace quellmar::platform
