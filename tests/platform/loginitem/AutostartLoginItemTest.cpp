/*
 * Runs the Linux login item against autostart folders inside a temporary folder, so that real
 * login entries stay untouched. The fixture makes an executable and builds items bound to one user
 * folder and one system folder; the tests write desktop entries there, or let the item write them,
 * and compare its status with the files left behind. A user entry decides over a system entry of
 * the same name, which is why unregistering may write a file instead of removing one. The last
 * test starts the written entries through gio to prove their quoting.
 */
#include "platform/loginitem/linux/AutostartLoginItem.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/log/fake/LogCapture.h"
#include "platform/util/FileContents.h"
#include "platform/util/UserFolders.h"
#include "support/ChildProcess.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace quellmar::platform {
namespace {

namespace fs = std::filesystem;
using Status = LoginItemService::Status;

// Also the base name of the entry files: userEntry() and systemEntry() spell it out again, so all
// three change together.
constexpr const char* appID = "dev.kestrov.quellmar";

class AutostartLoginItemTest : public ::testing::Test {
 protected:
  AutostartLoginItemTest() {
    // An ofstream creates no folder and sets no execute bit, so the folder comes first and the
    // permissions last.
    fs::create_directories(executable.parent_path());
    std::ofstream(executable) << "#!/bin/sh\n";
    fs::permissions(executable, fs::perms::owner_all);
  }

  AutostartLoginItem item(std::optional<fs::path> program) const {
    return AutostartLoginItem(appID, std::move(program), {userFolder(), {systemFolder()}});
  }
  AutostartLoginItem item() const { return item(executable); }

  fs::path userFolder() const { return root.path() / "config" / "autostart"; }
  fs::path systemFolder() const { return root.path() / "xdg" / "autostart"; }
  fs::path userEntry() const { return userFolder() / "dev.kestrov.quellmar.desktop"; }
  fs::path systemEntry() const { return systemFolder() / "dev.kestrov.quellmar.desktop"; }

  static void write(const fs::path& file, const std::string& keys) {
    fs::create_directories(file.parent_path());
    // The stream is a temporary, closed at the end of the statement, so the entry is complete on
    // disk before it is read.
    std::ofstream(file) << "[Desktop Entry]\nType=Application\nName=Quellmar\n" << keys;
  }

  TemporaryFolder root;
  fs::path executable = root.path() / "bin" / "quellmar";
};

TEST_F(AutostartLoginItemTest, ReadsTheStatusFromTheUsersAndTheSystemsEntries) {
  // Quoted here, while the symbolic link's case is unquoted and has an argument, so both forms of
  // Exec are read.
  const std::string ours = "Exec=\"" + executable.string() + "\"\n";
  struct Case {
    std::string name;
    std::optional<std::string> user;
    std::optional<std::string> system;
    int expected;
  };
  // A missing value means no file, an empty one a file with the common header alone. Where both
  // entries exist the user's alone counts: Hidden=true there turns off a system entry that would
  // run this program.
  const Case cases[] = {
      {"no entry", std::nullopt, std::nullopt, Status::notRegistered},
      {"the user's runs this executable", ours, std::nullopt, Status::enabled},
      {"through a symbolic link", "Exec=" + (root.path() / "link").string() + " --hidden\n", std::nullopt,
       Status::enabled},
      {"the user's is hidden", ours + "Hidden=true\n", std::nullopt, Status::notRegistered},
      {"GNOME switched it off", ours + "X-GNOME-Autostart-enabled=false\n", std::nullopt, Status::notRegistered},
      {"the user's runs another program", "Exec=/bin/true\n", std::nullopt, Status::notRegistered},
      {"the user's has no Exec", "", std::nullopt, Status::notRegistered},
      {"only the system's", std::nullopt, ours, Status::enabled},
      {"the user's hides the system's", "Hidden=true\n", ours, Status::notRegistered},
      {"the user's decides over the system's", ours, "Exec=/bin/true\n", Status::enabled},
      {"the system's runs another program", std::nullopt, "Exec=/bin/true\n", Status::notRegistered},
  };
  fs::create_symlink(executable, root.path() / "link");
  for (const Case& c : cases) {
    // Cleared for each case, since write() only adds files and an entry left from the case before
    // would change the result.
    fs::remove_all(userFolder());
    fs::remove_all(systemFolder());
    if (c.user) write(userEntry(), *c.user);
    if (c.system) write(systemEntry(), *c.system);
    EXPECT_EQ(item().status(), c.expected) << c.name;
  }
}

// Read at every launch: an entry that would hang the launch or fill the
// memory reads as not enabled, and says why in the log. In a child with
// a short alarm, so that such a read fails the test (reading /dev/zero
// grows the process by about 600 MB a second).
TEST_F(AutostartLoginItemTest, AnEntryThatIsNoRegularFileOrTooLargeIsNotEnabled) {
  const std::string ours = "Exec=" + executable.string() + "\n";
  // The device never ends and the FIFO has no writer, so a plain read of either would not return.
  // The last is 64 * 1024 = 65,536 letters plus its keys; it begins with a valid Exec for this
  // program, so only its size can make it count as not registered.
  const std::pair<std::function<void()>, const char*> cases[] = {
      {[this] { fs::create_symlink("/dev/zero", userEntry()); }, "a link to a device"},
      {[this] { ASSERT_EQ(mkfifo(userEntry().c_str(), 0600), 0); }, "a FIFO"},
      {[&] { write(userEntry(), ours + "Comment=" + std::string(64 * 1024, 'x') + "\n"); }, "over 64 KB"},
  };
  for (const auto& [make, what] : cases) {
    SCOPED_TRACE(what);
    fs::remove_all(userFolder());
    fs::create_directories(userFolder());
    make();
    // The number tells which check failed: 11 for the status, 12 for the log, which must hold
    // exactly one message naming the entry.
    const int status = inChildProcess([this] {
      alarm(2);
      LogCapture logs;
      if (item().status() != Status::notRegistered) return 11;
      const auto messages = logs.messages();
      if (messages.size() != 1 || !messages[0].starts_with("Could not read the autostart entry " + userEntry().string()))
        return 12;
      return 0;
    });
    EXPECT_EQ(status, 0);
  }
  // A link to a regular entry is read.
  fs::remove_all(userFolder());
  write(root.path() / "elsewhere.desktop", ours);
  fs::create_directories(userFolder());
  fs::create_symlink(root.path() / "elsewhere.desktop", userEntry());
  EXPECT_EQ(item().status(), Status::enabled);
}

TEST_F(AutostartLoginItemTest, IsNotFoundWithoutAStablePath) {
  auto unstable = item(std::nullopt);
  EXPECT_EQ(unstable.status(), Status::notFound);
  EXPECT_FALSE(unstable.registerApp());
  EXPECT_FALSE(fs::exists(userEntry()));
}

TEST_F(AutostartLoginItemTest, RegistersAndUnregistersTheUsersEntry) {
  auto service = item();
  ASSERT_TRUE(service.registerApp());
  EXPECT_EQ(service.status(), Status::enabled);
  const auto contents = readFileContents(userEntry());
  EXPECT_NE(contents->find("Type=Application\n"), std::string::npos) << *contents;

  ASSERT_TRUE(service.unregisterApp());
  EXPECT_FALSE(fs::exists(userEntry()));
  EXPECT_EQ(service.status(), Status::notRegistered);
  EXPECT_TRUE(service.unregisterApp());  // nothing left to remove
}

TEST_F(AutostartLoginItemTest, HidesASystemEntryItCannotRemove) {
  const std::string system = "Exec=" + executable.string() + "\n";
  write(systemEntry(), system);
  auto service = item();
  ASSERT_EQ(service.status(), Status::enabled);
  // Having no user entry would not help here, as the system's would still count. Instead a user
  // entry with Hidden=true outranks it, and the system's file keeps its contents.
  ASSERT_TRUE(service.unregisterApp());
  EXPECT_EQ(service.status(), Status::notRegistered);
  EXPECT_NE(readFileContents(userEntry())->find("Hidden=true\n"), std::string::npos);
  EXPECT_NE(readFileContents(systemEntry())->find(system), std::string::npos);

  ASSERT_TRUE(service.registerApp());
  EXPECT_EQ(service.status(), Status::enabled);
}

TEST_F(AutostartLoginItemTest, RefusesAPathWithANewline) {
  // A desktop entry holds one key a line, so the newline would cut the Exec value in two. The path
  // is never created; the refusal needs only its text.
  const fs::path odd = root.path() / "new\nline" / "quellmar";
  auto service = item(odd);
  const auto registered = service.registerApp();
  ASSERT_FALSE(registered);
  EXPECT_NE(registered.error().find("control character"), std::string::npos) << registered.error();
  EXPECT_FALSE(fs::exists(userEntry()));
}

TEST_F(AutostartLoginItemTest, FollowsTheXdgConfigFolders) {
  // This item gets no folders and has to find them through these variables, adding autostart to
  // each.
  const ScopedEnvironment config("XDG_CONFIG_HOME", (root.path() / "config").string());
  const ScopedEnvironment dirs("XDG_CONFIG_DIRS", "relative:" + (root.path() / "xdg").string());
  write(systemEntry(), "Exec=" + executable.string() + "\n");
  AutostartLoginItem service(appID, executable);
  // Enabled shows that the relative folder in XDG_CONFIG_DIRS did not stop the search for the one
  // after it. The user entry left after unregistering shows that XDG_CONFIG_HOME was followed as
  // well.
  EXPECT_EQ(service.status(), Status::enabled);
  ASSERT_TRUE(service.unregisterApp());
  EXPECT_TRUE(fs::exists(userEntry()));
}

// The entry as written starts the program through GLib's own launcher.
TEST_F(AutostartLoginItemTest, EntriesForOddPathsStartTheProgram) {
  const fs::path record = root.path() / "argv";
  const ScopedEnvironment recordTo("QUELLMAR_TEST_RECORD", record.string());
  // Dollar, backquote, double quote and backslash need escaping inside a quoted Exec argument, and
  // a percent sign has to be doubled, or %f would be taken as a field code.
  const std::string folders[] = {
      "with spaces", "dollar $HOME", "back`quote`", "double \"quoted\"", "100% sure %f", "back\\slash", "ünïcødé ✓",
  };
  for (const std::string& name : folders) {
    SCOPED_TRACE(name);
    const fs::path program = root.path() / name / "recorder";
    fs::create_directories(program.parent_path());
    // Records its own path and the number of its arguments. It writes to a second name and then
    // renames, so the waiting loop, which looks only for existence, never sees half a record.
    std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$#\" > \"$QUELLMAR_TEST_RECORD.part\"\n"
                              "mv \"$QUELLMAR_TEST_RECORD.part\" \"$QUELLMAR_TEST_RECORD\"\n";
    fs::permissions(program, fs::perms::owner_all);
    // The record of the previous folder would end the wait at once.
    fs::remove(record);

    auto service = item(program);
    ASSERT_TRUE(service.registerApp());
    EXPECT_EQ(service.status(), Status::enabled);
    // The odd characters are in the program's path, not in the entry's, so single quotes are
    // enough here. The launcher may return before the program has written its record, hence the
    // wait of up to 5 seconds.
    ASSERT_EQ(std::system(("gio launch '" + userEntry().string() + "' 2>&1").c_str()), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!fs::exists(record) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(readFileContents(record), program.string() + "\n0\n");
  }
}

}  // namespace
}  // namespace quellmar::platform
