// The X11 clipboard against xclip, another client of the session's display.
#include "platform/pasteboard/linux/X11Pasteboard.h"

#include "support/CommandOutput.h"
#include "support/QtAwait.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace quellmar::platform {
namespace {

using namespace std::chrono_literals;

using quellmar::testing::commandOutput;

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
    // It owns the selection once it answers for it.
    for (int tries = 0; tries < 100 && commandOutput("xclip -selection clipboard -o -t TARGETS 2>/dev/null").empty();
         ++tries)
      std::this_thread::sleep_for(20ms);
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

std::string randomBytes(std::size_t size) {
  std::mt19937 generator(7);
  std::string bytes(size, '\0');
  for (auto& byte : bytes) byte = static_cast<char>(generator());
  return bytes;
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

struct Contents {
  const char* name;
  std::string type;
  std::string data;
};

void PrintTo(const Contents& contents, std::ostream* out) { *out << contents.name; }

class X11PasteboardContents : public X11PasteboardTest, public ::testing::WithParamInterface<Contents> {};

// What another application copied is read and put back byte for byte,
// large contents in INCR chunks both ways.
TEST_P(X11PasteboardContents, ReadsAndRestoresByteForByte) {
  const auto& given = GetParam();
  std::string captured;
  {
    XclipOwner owner(given.type, given.data);
    const auto types = await(pasteboard_->itemTypes());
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

INSTANTIATE_TEST_SUITE_P(Types, X11PasteboardContents,
                         ::testing::Values(Contents{"PlainText", "text/plain", "plain text\nwith lines"},
                                           Contents{"Html", "text/html", "<p>caf\xc3\xa9 <b>bold</b></p>"},
                                           Contents{"PngOverAMegabyte", "image/png", randomBytes(3 << 20)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(X11PasteboardTest, ASilentOwnerCostsOneTypeTimeoutAndGivesNothing) {
  XclipOwner owner("text/plain", "never sent");
  owner.stop();
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(await(pasteboard_->itemTypes()).empty());
  EXPECT_EQ(await(pasteboard_->read(0, "text/plain", 1024)), std::nullopt);
  EXPECT_LT(std::chrono::steady_clock::now() - started, Pasteboard::typeTimeout * 2 + 300ms);
}

TEST_F(X11PasteboardTest, AnEmptyWriteLeavesTheClipboardWithoutOwner) {
  ASSERT_TRUE(await(pasteboard_->writeString(u"to be cleared")));
  ASSERT_TRUE(await(pasteboard_->write({})));
  EXPECT_TRUE(await(pasteboard_->itemTypes()).empty());
  EXPECT_EQ(commandOutput("xclip -selection clipboard -o 2>/dev/null"), "");
  EXPECT_FALSE(pasteboard_->stillHolds(u"to be cleared"));
}

}  // namespace
}  // namespace quellmar::platform
