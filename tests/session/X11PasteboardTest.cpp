// The X11 clipboard against xclip, another client of the session's display.
#include "platform/pasteboard/linux/X11Pasteboard.h"

#include "platform/log/fake/LogCapture.h"
#include "support/CommandOutput.h"
#include "support/ReadyProcess.h"
#include "support/ClipboardContents.h"
#include "support/QtAwait.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace quellmar::platform {
namespace {

using namespace std::chrono_literals;

using quellmar::testing::commandOutput;
using quellmar::testing::randomBytes;

// xclip owning the clipboard with `data` as `type`, in the background until
// another client takes it (or the test stops it).
class XclipOwner {
 public:
  XclipOwner(const std::string& type, const std::string& data) {
    char pattern[] = "/tmp/quellmar-clip-XXXXXX";
    const int fd = mkstemp(pattern);
    path_ = pattern;
    [[maybe_unused]] const auto written = ::write(fd, data.data(), data.size());
    ::close(fd);
    const char* argv[] = {"xclip", "-quiet", "-selection", "clipboard", "-t", type.c_str(), "-i", path_.c_str(), nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnp(&pid_, "xclip", &quiet, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&quiet);
    // It owns the selection once it answers with its data (an owner before
    // it answers for TARGETS too).
    const auto read = "xclip -selection clipboard -o -t " + type + " 2>/dev/null";
    // Up to 10 s: under a full test run xclip can take seconds to start.
    for (int tries = 0; tries < 500 && commandOutput(read) != data; ++tries) std::this_thread::sleep_for(20ms);
  }
  ~XclipOwner() {
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    std::remove(path_.c_str());
  }
  void stop() { ::kill(pid_, SIGSTOP); }

 private:
  pid_t pid_ = -1;
  std::string path_;
};

bool logged(const LogCapture& logs, std::string_view line) {
  return std::ranges::count(logs.messages(), line) > 0;
}

class X11PasteboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DESKTOP_SESSION_LOG_DIR")) GTEST_SKIP() << "needs tests/support/desktop-session";
    auto made = X11Pasteboard::create();
    ASSERT_TRUE(made) << made.error();
    pasteboard_ = std::move(*made);
  }

  template <class T>
  T await(asio::awaitable<T> body) {
    auto result = testing::awaitOnQt(loop_, std::move(body), 5s);
    if (!result) throw std::runtime_error("the pasteboard call did not end");
    return std::move(*result);
  }

  int argc_ = 1;
  char name_[5] = "test";
  char* argv_[2] = {name_, nullptr};
  QCoreApplication app_{argc_, argv_};
  QtEventLoop loop_;
  std::unique_ptr<X11Pasteboard> pasteboard_;
};

TEST_F(X11PasteboardTest, OffersAStringAsTextAndKnowsWhenSomeoneCopiedSince) {
  ASSERT_TRUE(await(pasteboard_->writeString(u"Grüße 😀")));
  EXPECT_EQ(commandOutput("xclip -selection clipboard -o -t UTF8_STRING"), "Grüße 😀");
  EXPECT_EQ(commandOutput("xclip -selection clipboard -o -t text/plain"), "Grüße 😀");
  EXPECT_EQ(commandOutput("xclip -selection primary -o 2>/dev/null"), "") << "PRIMARY is left alone";
  EXPECT_TRUE(pasteboard_->stillHolds(u"Grüße 😀"));
  EXPECT_FALSE(pasteboard_->stillHolds(u"Grüße"));

  XclipOwner other("UTF8_STRING", "copied meanwhile");
  EXPECT_FALSE(pasteboard_->stillHolds(u"Grüße 😀"));
  EXPECT_EQ(await(pasteboard_->itemTypes()), (std::vector<std::vector<std::string>>{{"UTF8_STRING"}}));
}

class X11PasteboardContents : public X11PasteboardTest, public ::testing::WithParamInterface<testing::ClipboardContents> {};

// What another application copied is read and put back byte for byte,
// large contents in INCR chunks both ways.
TEST_P(X11PasteboardContents, ReadsAndRestoresByteForByte) {
  const auto& given = GetParam();
  std::string captured;
  {
    XclipOwner owner(given.type, given.data);
    const auto listed = await(pasteboard_->itemTypes());
    ASSERT_TRUE(listed);
    const auto& types = *listed;
    ASSERT_EQ(types.size(), 1U);
    EXPECT_NE(std::ranges::find(types[0], given.type), types[0].end());
    auto data = await(pasteboard_->read(0, given.type, 64 << 20));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->size(), given.data.size());
    EXPECT_TRUE(*data == given.data);
    EXPECT_EQ(await(pasteboard_->read(0, given.type, given.data.size() - 1)), std::nullopt) << "over the limit";
    EXPECT_EQ(await(pasteboard_->read(1, given.type, 64 << 20)), std::nullopt) << "one item only";
    captured = std::move(*data);
  }
  ASSERT_TRUE(await(pasteboard_->write({{{given.type, captured}}})));
  EXPECT_FALSE(pasteboard_->stillHolds(u"")) << "not a string of ours";
  const auto served = commandOutput("xclip -selection clipboard -o -t " + given.type);
  EXPECT_EQ(served.size(), given.data.size());
  EXPECT_TRUE(served == given.data);
}

INSTANTIATE_TEST_SUITE_P(Types, X11PasteboardContents, ::testing::ValuesIn(testing::typicalClipboardContents()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(X11PasteboardTest, ASilentOwnerCostsOneTypeTimeoutAndListsNothing) {
  XclipOwner owner("text/plain", "never sent");
  owner.stop();
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(await(pasteboard_->itemTypes()), std::nullopt) << "not an empty clipboard";
  EXPECT_EQ(await(pasteboard_->read(0, "text/plain", 1024)), std::nullopt);
  EXPECT_LT(std::chrono::steady_clock::now() - started, Pasteboard::typeTimeout * 2 + 300ms);
}

// A transfer given up on half way is taken to its end all the same: an
// owner that sends in INCR chunks serves no one else until then.
TEST_F(X11PasteboardTest, AnOwnerWhoseTransferWeGaveUpOnServesOthersAgain) {
  const auto huge = std::string((16 << 20) + 1, 'x');
  XclipOwner owner("image/png", huge);
  EXPECT_EQ(await(pasteboard_->read(0, "image/png", 1 << 20)), std::nullopt) << "over the limit";
  // xclip drops requests while it still sends: ask again until it answers.
  std::string served;
  for (int tries = 0; tries < 5 && served != std::to_string(huge.size()) + "\n"; ++tries)
    served = commandOutput("timeout 2 xclip -selection clipboard -o -t image/png | wc -c");
  EXPECT_EQ(served, std::to_string(huge.size()) + "\n");
}

TEST_F(X11PasteboardTest, AnEmptyWriteLeavesTheClipboardWithoutOwner) {
  ASSERT_TRUE(await(pasteboard_->writeString(u"to be cleared")));
  ASSERT_TRUE(await(pasteboard_->write({})));
  EXPECT_EQ(await(pasteboard_->itemTypes()), std::vector<std::vector<std::string>>{});
  EXPECT_EQ(commandOutput("xclip -selection clipboard -o 2>/dev/null"), "");
  EXPECT_FALSE(pasteboard_->stillHolds(u"to be cleared"));
}

// A copy in LibreOffice Writer, saved and put back as a paste does, reads
// back byte for byte in every type. Writer renders a type anew for every
// request, and its text/html depends on what was asked before (the first
// request gets a shorter head than one after the other types): a copy that
// grows across a correction is Writer's rendering, not our bytes.
TEST_F(X11PasteboardTest, AWriterCopyComesBackByteForByte) {
  if (std::system("command -v soffice >/dev/null") != 0) GTEST_SKIP() << "LibreOffice is not installed";
  char folder[] = "/tmp/quellmar-writer-XXXXXX";
  ASSERT_TRUE(mkdtemp(folder));
  const std::string document = std::string(folder) + "/letter.txt";
  std::ofstream(document) << "The meeting is tomorow and teh room is booked.\nA second paragraph follows.\n";
  const auto start = "SAL_USE_VCLPLUGIN=gtk3 setsid soffice --writer --norestore --nologo "
                     "-env:UserInstallation=file://" +
                     std::string(folder) + "/profile " + document + " >/dev/null 2>&1 & echo $!";
  const auto pid = std::stoi(commandOutput(start));
  for (int tries = 0; tries < 120 && commandOutput("xdotool search --name letter.txt 2>/dev/null").empty(); ++tries)
    std::this_thread::sleep_for(250ms);
  std::this_thread::sleep_for(2s);
  ASSERT_EQ(std::system("xdotool key ctrl+a && sleep 0.3 && xdotool key ctrl+c"), 0);
  for (int tries = 0; tries < 40 && commandOutput("xclip -selection clipboard -o -t TARGETS 2>/dev/null")
                                        .find("text/html") == std::string::npos;
       ++tries)
    std::this_thread::sleep_for(250ms);

  const auto listed = await(pasteboard_->itemTypes());
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 1u);
  PasteboardItemData saved;
  for (const auto& type : listed->front()) {
    // Writer's first rendering of a type may take longer than a type may.
    std::optional<std::string> data;
    for (int tries = 0; tries < 3 && !data; ++tries) data = await(pasteboard_->read(0, type, 64 << 20));
    ASSERT_TRUE(data) << type;
    saved.emplace(type, std::move(*data));
  }
  ASSERT_TRUE(saved.contains("text/html"));
  ASSERT_TRUE(await(pasteboard_->writeString(u"the correction")));
  ASSERT_TRUE(await(pasteboard_->write({saved})));
  for (const auto& [type, data] : saved) {
    const auto served = commandOutput("xclip -selection clipboard -o -t '" + type + "'");
    EXPECT_EQ(served.size(), data.size()) << type;
    EXPECT_TRUE(served == data) << type;
  }
  ::kill(-pid, SIGKILL);
  std::filesystem::remove_all(folder);
}

// What a paste put back outlives us when a clipboard manager runs: every
// type, byte for byte, served by the manager once we are gone.
TEST_F(X11PasteboardTest, AtQuitAClipboardManagerKeepsWhatWeHeld) {
  LogCapture logs;
  const PasteboardItemData held{{"text/html", "<meta charset=utf-8><p>caf\xc3\xa9 " + std::string(1690, 'x') + "</p>"},
                                {"UTF8_STRING", "caf\xc3\xa9"},
                                {"image/png", randomBytes(600 << 10)}};
  testing::ReadyProcess manager({QUELLMAR_CLIPBOARD_MANAGER_HOST});
  ASSERT_TRUE(manager.isReady());
  ASSERT_TRUE(await(pasteboard_->write({held})));
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(await(pasteboard_->handOver()));
  EXPECT_LT(std::chrono::steady_clock::now() - started, Pasteboard::handOverTimeout);
  EXPECT_TRUE(logged(logs, "Handed the clipboard to the clipboard manager"));
  pasteboard_.reset();
  for (const auto& [type, data] : held) {
    const auto served = commandOutput("xclip -selection clipboard -o -t " + type);
    EXPECT_EQ(served.size(), data.size()) << type;
    EXPECT_TRUE(served == data) << type;
  }
}

TEST_F(X11PasteboardTest, WithoutAClipboardManagerTheHandOverSaysSoAtOnce) {
  LogCapture logs;
  ASSERT_TRUE(await(pasteboard_->write({{{"text/plain", "ours"}}})));
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(await(pasteboard_->handOver()));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 100ms);
  EXPECT_TRUE(logged(logs, "No clipboard manager runs: the clipboard Quellmar holds goes when it quits"));
}

}  // namespace
}  // namespace quellmar::platform
