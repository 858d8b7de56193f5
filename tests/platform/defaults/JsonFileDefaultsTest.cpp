/*
 * Checks settings kept in a JSON file that several objects and processes may share. The
 * constructor reads the file, and one it cannot use is moved aside and reported; each change then
 * goes into what the file holds at that moment, so keys written by others survive. If saving
 * fails, the object goes on with the values in memory and saves them with a later change. The
 * tests look at the file itself, at files set aside, at the log and at the reports. Cases that
 * could hang, be killed or need other rights run in a child process.
 */
#include "platform/defaults/linux/JsonFileDefaults.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <chrono>
#include <fstream>
#include <thread>

#include "platform/defaults/DefaultsJson.h"
#include "platform/log/fake/LogCapture.h"
#include "platform/text/Utf.h"
#include "platform/util/FileContents.h"
#include "support/ChildProcess.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace quellmar::platform {
namespace {

namespace fs = std::filesystem;
using Dictionary = DefaultsValue::Dictionary;

class JsonFileDefaultsTest : public ::testing::Test {
 protected:
  // Neither the file nor its folder exists at the start of a test; writeFile or the first change
  // makes them.
  fs::path file() const { return folder.path() / "quellmar" / "settings.json"; }

  void writeFile(const std::string& bytes) const {
    fs::create_directories(file().parent_path());
    std::ofstream(file(), std::ios::binary) << bytes;
  }

  // The files set aside beside the settings.
  std::vector<fs::path> setAside() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(file().parent_path()))
      if (entry.path().filename().string().starts_with("settings.json.unreadable-")) found.push_back(entry.path());
    return found;
  }

  // Reads the file without JsonFileDefaults, so a test sees what is on disk and not what an object
  // remembers. A file that is missing or cannot be decoded gives empty settings.
  SettingsFile storedFile() const {
    auto bytes = readFileContents(file());
    if (!bytes) return {};
    auto settings = decodeSettings(*bytes);
    return settings ? *settings : SettingsFile{};
  }
  Dictionary stored() const { return storedFile().values; }

  TemporaryFolder folder;
  LogCapture logs;
};

TEST_F(JsonFileDefaultsTest, EveryTypeOutlivesTheProcess) {
  using namespace std::chrono;
  const Dictionary values{
      {"bool", DefaultsValue::boolean(true)},
      {"int", DefaultsValue::integer(4294967295)},
      {"float", DefaultsValue::floating(3.0)},
      {"string", DefaultsValue::string("naïve")},
      {"date", DefaultsValue::date(sys_days{2024y / February / 29} + 1us)},
      {"array", DefaultsValue::array({DefaultsValue::string("a"), DefaultsValue::boolean(false)})},
      {"dictionary", DefaultsValue::dictionary({{"k", DefaultsValue::floating(-0.5)}})},
  };
  {
    JsonFileDefaults defaults(file());
    for (const auto& [key, value] : values) defaults.set(key, value);
    defaults.set("removed", DefaultsValue::integer(1));
    defaults.remove("removed");
    // The removal shows at once in this object, and below in one that knows only the file.
    EXPECT_EQ(defaults.object("removed"), std::nullopt);
  }
  JsonFileDefaults reopened(file());
  for (const auto& [key, value] : values) EXPECT_EQ(reopened.object(key), value) << key;
  EXPECT_EQ(reopened.object("removed"), std::nullopt);
  // The mask leaves the permission bits alone, which must be exactly read and write for the owner.
  EXPECT_EQ(fs::status(file()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(logs.records().empty());
}

TEST_F(JsonFileDefaultsTest, SetsAsideAFileItCannotReadAndKeepsItsBytes) {
  const std::pair<std::string, std::string> cases[] = {
      {"[\"an array\"]", "not an object"},
      {"{\"doubleTapEnabled\": \"\xff\"}", "not UTF-8"},
      {"{\"doubleTapEnabled\": tru", "cut short"},
      {"{\"k\": \"" + std::string(maximumSettingsFileSize, 'x') + "\"}", "over 1 MB"},
      {"{\"a\":" + std::string(20'000, '[') + std::string(20'000, ']') + "}", "nested 20,000 deep"},
  };
  for (const auto& [bytes, what] : cases) {
    SCOPED_TRACE(what);
    // Each case starts without the folder, so that the count of files set aside does not include
    // those of the case before.
    fs::remove_all(file().parent_path());
    writeFile(bytes);
    std::vector<std::u16string> reports;
    JsonFileDefaults defaults(file());
    // The file was already read in the constructor, so the report has to wait for a reporter and
    // be handed over now.
    defaults.setProblemReporter([&](const std::u16string& message) { reports.push_back(message); });
    EXPECT_EQ(defaults.object("doubleTapEnabled"), std::nullopt);

    const auto kept = setAside();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(readFileContents(kept[0]), bytes);
    // The file was moved, not copied, which leaves the name free for a new one.
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_EQ(reports, (std::vector<std::u16string>{
                           u"Quellmar could not read its settings and started with the defaults. The old file is kept at " +
                           text::fromUtf8(kept[0].string()) + u"."}));
    // Only the last message is checked; it has to name both the old place and the new one.
    const auto errors = logs.messages();
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find(file().string()), std::string::npos) << errors.back();
    EXPECT_NE(errors.back().find(kept[0].string()), std::string::npos) << errors.back();

    // The next change writes a new file and leaves the old one alone.
    defaults.set("hotKeyEnabled", DefaultsValue::boolean(false));
    EXPECT_EQ(stored(), (Dictionary{{"hotKeyEnabled", DefaultsValue::boolean(false)}}));
    EXPECT_EQ(readFileContents(kept[0]), bytes);
    EXPECT_EQ(reports.size(), 1u);
  }
}

// A FIFO would hold the open up until a writer came, and a device would
// never end; each is set aside like any unreadable file. In a child, so
// that a launch that hangs fails the test.
TEST_F(JsonFileDefaultsTest, SetsAsideWhatIsNoRegularFile) {
  // Each function makes the entry in a folder that the loop has just emptied. It runs in the
  // parent, and the child only opens the result.
  const std::pair<std::function<void()>, const char*> cases[] = {
      {[this] { ASSERT_EQ(mkfifo(file().c_str(), 0600), 0); }, "a FIFO"},
      {[this] { fs::create_symlink("/dev/zero", file()); }, "a link to a device"},
  };
  for (const auto& [make, what] : cases) {
    SCOPED_TRACE(what);
    fs::remove_all(file().parent_path());
    fs::create_directories(file().parent_path());
    make();
    const int status = inChildProcess([this] {
      // If opening or reading blocks, the signal ends the child after ten seconds, as it has no
      // handler here.
      alarm(10);
      std::vector<std::u16string> reports;
      JsonFileDefaults defaults(file());
      defaults.setProblemReporter([&](const std::u16string& message) { reports.push_back(message); });
      // The code 11 tells a missing or wrong report from other ways to fail.
      if (reports.size() != 1 || !reports[0].starts_with(u"Quellmar could not read its settings")) return 11;
      defaults.set("k", DefaultsValue::integer(1));
      return 0;
    });
    EXPECT_EQ(status, 0);
    ASSERT_EQ(setAside().size(), 1u);
    // The FIFO or link itself was moved. For the link this looks at its target, which is a device
    // and so no regular file either.
    EXPECT_FALSE(fs::is_regular_file(setAside()[0]));
    EXPECT_EQ(stored(), (Dictionary{{"k", DefaultsValue::integer(1)}}));
  }
}

TEST_F(JsonFileDefaultsTest, ReadsTheFileALinkLeadsTo) {
  fs::create_directories(file().parent_path());
  std::ofstream(folder.path() / "elsewhere.json") << R"({"k": 1})";
  fs::create_symlink(folder.path() / "elsewhere.json", file());
  JsonFileDefaults defaults(file());
  EXPECT_EQ(defaults.object("k"), DefaultsValue::integer(1));
  // What counts is what the link leads to: a regular file behind it is read, and the link is not
  // set aside.
  EXPECT_TRUE(setAside().empty());
}

// What a newer version stored, or another program, outlives this copy's
// changes as it was written: the copies sharing the file lose none of each
// other's keys.
TEST_F(JsonFileDefaultsTest, KeepsTheKeysItCannotReadThroughAChange) {
  writeFile(R"({"fromNewerVersion": {"window": null}, "list": [1, null], "hotKeyEnabled": true})");
  JsonFileDefaults defaults(file());
  // To a reader the key does not exist, because its list holds a null, but its text is still in
  // the file.
  EXPECT_EQ(defaults.object("list"), std::nullopt);
  defaults.set("doubleTapEnabled", DefaultsValue::boolean(false));
  const SettingsFile expected{
      {{"hotKeyEnabled", DefaultsValue::boolean(true)}, {"doubleTapEnabled", DefaultsValue::boolean(false)}},
      {{"fromNewerVersion", R"({"window": null})"}, {"list", "[1, null]"}}};
  EXPECT_EQ(storedFile(), expected);

  // Even when the file is gone by the next change.
  fs::remove(file());
  // With no file to merge into, everything comes from memory, the unread text included. The value
  // assigned is the one it had before, so the expected file is the same.
  defaults.set("hotKeyEnabled", DefaultsValue::boolean(true));
  EXPECT_EQ(storedFile(), expected);

  // A key this copy assigns is its own again.
  defaults.set("list", DefaultsValue::integer(2));
  EXPECT_EQ(defaults.object("list"), DefaultsValue::integer(2));
  // Assigning "list" moves it from the other keys to the values, so the old text must not be
  // written beside the new number.
  EXPECT_EQ(storedFile().otherKeys, (std::map<std::string, std::string, std::less<>>{
                                        {"fromNewerVersion", R"({"window": null})"}}));
  EXPECT_TRUE(setAside().empty());
}

// The first object is gone before the second starts, so nothing in memory can tell the second that
// a name is taken.
TEST_F(JsonFileDefaultsTest, NeverReplacesAFileSetAsideEarlier) {
  writeFile("garbage one");
  { JsonFileDefaults first(file()); }
  writeFile("garbage two");
  { JsonFileDefaults second(file()); }
  std::vector<std::string> contents;
  for (const auto& kept : setAside()) contents.push_back(*readFileContents(kept));
  // A folder lists its entries in no fixed order.
  std::ranges::sort(contents);
  EXPECT_EQ(contents, (std::vector<std::string>{"garbage one", "garbage two"}));
}

TEST_F(JsonFileDefaultsTest, ReadsAFolderInPlaceOfTheFileAsUnreadable) {
  // Makes settings.json itself a folder with something in it, so it cannot be replaced by simply
  // writing a file over it.
  fs::create_directories(file() / "inside");
  JsonFileDefaults defaults(file());
  ASSERT_EQ(setAside().size(), 1u);
  EXPECT_TRUE(fs::exists(setAside()[0] / "inside"));
  defaults.set("k", DefaultsValue::integer(1));
  EXPECT_EQ(stored(), (Dictionary{{"k", DefaultsValue::integer(1)}}));
}

TEST_F(JsonFileDefaultsTest, ChangesAFileThatAnotherCopyChangedWithoutLosingItsKeys) {
  // Both objects start before there is a file, so neither learns of the other's key by its first
  // read. A change that wrote only what its object remembered would drop that key.
  JsonFileDefaults mine(file());
  JsonFileDefaults theirs(file());
  mine.set("mine", DefaultsValue::integer(1));
  theirs.set("theirs", DefaultsValue::integer(2));
  mine.remove("theirs");  // removing is a change of its one key too
  // The file holds only "mine" at this point, and the last change adds "theirs" again beside the
  // new 3.
  mine.set("mine", DefaultsValue::integer(3));
  theirs.set("theirs", DefaultsValue::integer(4));
  EXPECT_EQ(stored(), (Dictionary{{"mine", DefaultsValue::integer(3)}, {"theirs", DefaultsValue::integer(4)}}));
}

TEST_F(JsonFileDefaultsTest, TwoProcessesAssigningTheirOwnKeyKeepBoth) {
  constexpr int assignments = 200;
  auto assign = [this](const char* key) {
    // The key is copied into the inner function, as that one runs after this call has returned.
    return [this, key] {
      JsonFileDefaults defaults(file());
      for (int i = 1; i <= assignments; ++i) defaults.set(key, DefaultsValue::integer(i));
      return 0;
    };
  };
  pid_t children[2];
  const char* keys[] = {"first", "second"};
  for (int i = 0; i < 2; ++i) {
    children[i] = fork();
    // _exit skips destructors and exit handlers, so the child does not tear down the fixture it
    // shares with the parent.
    if (children[i] == 0) _exit(assign(keys[i])());
  }
  for (const pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // Both keys have to be there with their last number, 200. A process that wrote back an old copy
  // of the file would undo assignments of the other.
  EXPECT_EQ(stored(), (Dictionary{{"first", DefaultsValue::integer(assignments)},
                                  {"second", DefaultsValue::integer(assignments)}}));
}

TEST_F(JsonFileDefaultsTest, AProcessKilledMidWriteLeavesTheOldOrTheNewFile) {
  // A large value makes each write take longer, so that a kill is more likely to fall into one.
  const std::string big(200'000, 'x');
  for (int round = 0; round < 15; ++round) {
    const pid_t writer = fork();
    if (writer == 0) {
      JsonFileDefaults defaults(file());
      // Has no end of its own; the kill below stops it. The counter is assigned before the
      // payload, so even the first file has it.
      for (std::int64_t i = 0;; ++i) {
        defaults.set("counter", DefaultsValue::integer(i));
        defaults.set("payload", DefaultsValue::string(big + std::to_string(i)));
      }
    }
    // Killed at another point of its writes each round, but only once the
    // file is there: a slow machine (or a sanitizer) may take longer than
    // all the rounds' delays over the first write.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(file()) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The delay grows from 3 ms in the first round to 31 ms in the last.
    std::this_thread::sleep_for(std::chrono::milliseconds(3 + round * 2));
    kill(writer, SIGKILL);
    // Once this returns the writer is gone, and the file can no longer change while it is read.
    waitpid(writer, nullptr, 0);
    const auto bytes = readFileContents(file());
    // A missing file fails here and half a file fails at the decoding below; whether the last
    // change made it does not matter.
    ASSERT_TRUE(bytes) << "round " << round << ": " << bytes.error().message();
    const auto values = decodeSettings(*bytes);
    ASSERT_TRUE(values) << "round " << round << ": " << values.error();
    EXPECT_TRUE(values->values.contains("counter"));
  }
  // The next copy starts from what is there, without setting anything aside.
  JsonFileDefaults after(file());
  EXPECT_TRUE(after.object("counter"));
  EXPECT_TRUE(setAside().empty());
}

// A folder that the process may not write to (for root, run as nobody).
TEST_F(JsonFileDefaultsTest, KeepsChangesInMemoryWhenTheFolderIsReadOnlyAndReportsOnce) {
  writeFile(R"({"kept": 1})");
  // Others may pass through the outer folder, or the child could not reach the settings after
  // giving up root.
  fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::permissions(file(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Without the write bit no entry can be made, renamed or removed in this folder, whatever the
  // mode of the file.
  fs::permissions(file().parent_path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_exec |
                                            fs::perms::others_read | fs::perms::others_exec);
  const int status = inChildProcess([this] {
    // Root is not held back by permission bits, so it changes its real, effective and saved user
    // ids first. The code 10 tells that this failed.
    if (geteuid() == 0 && setresuid(65534, 65534, 65534) != 0) return 10;
    JsonFileDefaults defaults(file());
    std::vector<std::u16string> reports;
    defaults.setProblemReporter([&](const std::u16string& message) { reports.push_back(message); });
    // Both changes fail to save, yet the check below allows only one report.
    defaults.set("new", DefaultsValue::integer(2));
    defaults.set("new", DefaultsValue::integer(3));
    if (defaults.object("kept") != DefaultsValue::integer(1)) return 11;
    // The value comes from memory: the second change counts, though neither reached the file.
    if (defaults.object("new") != DefaultsValue::integer(3)) return 12;
    if (reports != std::vector<std::u16string>{u"Quellmar could not save its settings: Permission denied."}) return 13;
    return 0;
  });
  EXPECT_EQ(status, 0);
  // The parent looks at the file after the child has ended: the old content is whole, and "new" is
  // not in it.
  EXPECT_EQ(stored(), (Dictionary{{"kept", DefaultsValue::integer(1)}}));
}

TEST_F(JsonFileDefaultsTest, SavesWhatAFailedWriteKeptWithTheNextChange) {
  // A file in place of the folder makes every write fail.
  fs::create_directories(folder.path());
  // The name is now a regular file, so the folder that the settings need cannot be made.
  std::ofstream(folder.path() / "quellmar") << "in the way";
  std::vector<std::u16string> reports;
  JsonFileDefaults defaults(file());
  // Two saves fail before there is anyone to tell, and they still lead to a single report.
  defaults.set("first", DefaultsValue::integer(1));
  defaults.set("second", DefaultsValue::integer(2));
  defaults.setProblemReporter([&](const std::u16string& message) { reports.push_back(message); });
  ASSERT_EQ(reports.size(), 1u);  // held until a reporter came, then once
  EXPECT_TRUE(reports[0].starts_with(u"Quellmar could not save its settings: ")) << text::toUtf8(reports[0]);

  fs::remove(folder.path() / "quellmar");
  defaults.set("third", DefaultsValue::integer(3));
  // One change saves all three keys: the first two were kept in memory since their own writes
  // failed.
  EXPECT_EQ(stored(), (Dictionary{{"first", DefaultsValue::integer(1)},
                                  {"second", DefaultsValue::integer(2)},
                                  {"third", DefaultsValue::integer(3)}}));
  // The save that succeeds adds no report.
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(JsonFileDefaultsTest, StandardDomainLivesInTheUsersConfigFolder) {
  // In a child: the shared domain is made once per process.
  const int status = inChildProcess([this] {
    // Has to come before the first use of standard(). As it happens in the child, the environment
    // of the other tests stays as it was.
    setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
    JsonFileDefaults::standard().set("k", DefaultsValue::boolean(true));
    return 0;
  });
  EXPECT_EQ(status, 0);
  // The path from the variable is the one file() builds: the folder, then quellmar, then
  // settings.json.
  EXPECT_EQ(stored(), (Dictionary{{"k", DefaultsValue::boolean(true)}}));
}

}  // namespace
}  // namespace quellmar::platform
