// The Wayland clipboard through the compositor's data control, against
// wl-copy and wl-paste, other clients of the session's compositor.
#include "platform/pasteboard/linux/DataControlPasteboard.h"

#include "WaylandClipboard.h"
#include "WaylandSession.h"
#include "platform/concurrency/linux/QtEventLoop.h"
#include "support/ClipboardContents.h"
#include "support/QtAwait.h"

#include <gtest/gtest.h>

#include <chrono>

namespace quellmar::platform {
namespace {

using namespace std::chrono_literals;
using quellmar::testing::Compositor;
using quellmar::testing::commandOutput;
using quellmar::testing::WlCopyOwner;
using quellmar::testing::wlPaste;

// Every test gets a pasteboard of its own, and is skipped where there is no Wayland session or no
// data control.
class DataControlPasteboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto compositor = testing::waylandCompositor();
    if (!compositor) GTEST_SKIP() << "needs tests/support/wayland-session";
    if (*compositor == Compositor::gnome) GTEST_SKIP() << "GNOME has no data control (DataControlOnGnome)";
    auto made = DataControlPasteboard::create();
    ASSERT_TRUE(made) << made.error();
    pasteboard_ = std::move(*made);
  }

  template <class T>
  T await(asio::awaitable<T> body) {
    // Runs the coroutine on the fixture's loop for at most 5 s. It throws on a timeout because
    // ASSERT macros only work in functions returning void; GoogleTest reports the exception as a
    // failure of the test.
    auto result = testing::awaitOnQt(loop_, std::move(body), 5s);
    if (!result) throw std::runtime_error("the pasteboard call did not end");
    return std::move(*result);
  }

  // Declared before the pasteboard, so it is destroyed after it.
  QtEventLoop loop_;
  std::unique_ptr<DataControlPasteboard> pasteboard_;
};

// A plain TEST, because the fixture would skip on GNOME, the one compositor this is about.
TEST(DataControlOnGnome, IsRefusedWithTheReason) {
  if (testing::waylandCompositor() != Compositor::gnome) GTEST_SKIP() << "only GNOME lacks data control";
  const auto made = DataControlPasteboard::create();
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error(), "The Wayland compositor offers no data control for the clipboard");
}

TEST_F(DataControlPasteboardTest, OffersAStringAsTextAndKnowsWhenSomeoneCopiedSince) {
  const std::u16string text = u"Grüße 😀";
  ASSERT_TRUE(await(pasteboard_->writeString(text)));
  for (const char* type : {"text/plain;charset=utf-8", "text/plain", "UTF8_STRING"})
    EXPECT_EQ(wlPaste(type), "Grüße 😀") << type;
  EXPECT_EQ(commandOutput("wl-paste --primary --no-newline 2>/dev/null"), "") << "the primary selection is left alone";
  EXPECT_TRUE(pasteboard_->stillHolds(text));
  // A mere beginning of the written string does not count as holding it.
  EXPECT_FALSE(pasteboard_->stillHolds(u"Grüße"));

  // The constructor polls until wl-paste gives this text back, so the checks below normally start
  // with the new owner in place.
  WlCopyOwner other("text/plain", "copied meanwhile");
  EXPECT_FALSE(pasteboard_->stillHolds(text));
  const auto listed = await(pasteboard_->itemTypes());
  ASSERT_TRUE(listed && listed->size() == 1U);
  EXPECT_NE(std::ranges::find((*listed)[0], "text/plain"), (*listed)[0].end());
  EXPECT_EQ(await(pasteboard_->read(0, "text/plain", 1024)), "copied meanwhile");
}

class DataControlPasteboardContents : public DataControlPasteboardTest,
                                      public ::testing::WithParamInterface<testing::ClipboardContents> {};

// What another application copied is read and put back byte for byte, large
// contents over many reads of the pipe both ways.
TEST_P(DataControlPasteboardContents, ReadsAndRestoresByteForByte) {
  const auto& given = GetParam();
  // Outlives the block below, whose end kills wl-copy: the contents are written back once their
  // first owner is gone.
  std::string captured;
  {
    WlCopyOwner owner(given.type, given.data);
    const auto listed = await(pasteboard_->itemTypes());
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 1U);
    EXPECT_NE(std::ranges::find((*listed)[0], given.type), (*listed)[0].end());
    auto data = await(pasteboard_->read(0, given.type, 64 << 20));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->size(), given.data.size());
    EXPECT_TRUE(*data == given.data);
    // One byte under the size: five bytes read with a limit of four give nothing, not a shortened
    // copy. The contents must not be empty, or the subtraction would wrap round to a huge limit.
    EXPECT_EQ(await(pasteboard_->read(0, given.type, given.data.size() - 1)), std::nullopt) << "over the limit";
    EXPECT_EQ(await(pasteboard_->read(0, "application/x-not-offered", 64 << 20)), std::nullopt);
    EXPECT_EQ(await(pasteboard_->read(1, given.type, 64 << 20)), std::nullopt) << "one item only";
    captured = std::move(*data);
  }
  // One item with a single type, the shape that was read above.
  ASSERT_TRUE(await(pasteboard_->write({{{given.type, captured}}})));
  EXPECT_FALSE(pasteboard_->stillHolds(u"")) << "not a string of ours";
  const auto served = wlPaste(given.type);
  EXPECT_EQ(served.size(), given.data.size());
  EXPECT_TRUE(served == given.data);
}

// The names become part of the test names, so each must be unique and made of letters and digits
// only.
INSTANTIATE_TEST_SUITE_P(Types, DataControlPasteboardContents, ::testing::ValuesIn(testing::typicalClipboardContents()),
                         [](const auto& info) { return std::string(info.param.name); });

// The compositor lists an owner's types itself; its data never comes.
TEST_F(DataControlPasteboardTest, ASilentOwnerCostsOneTypeTimeoutPerRead) {
  WlCopyOwner owner("text/plain", "never sent");
  // Stopped only after the constructor has seen it serve its text, so it still owns the clipboard
  // but answers no more. The destructor's SIGKILL ends a stopped process too.
  owner.stop();
  const auto listed = await(pasteboard_->itemTypes());
  ASSERT_TRUE(listed && listed->size() == 1U);
  EXPECT_NE(std::ranges::find((*listed)[0], "text/plain"), (*listed)[0].end());
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(await(pasteboard_->read(0, "text/plain", 1024)), std::nullopt);
  // The 300 ms are slack for scheduling; a second timeout in the same read would overrun the limit
  // if it were longer than that.
  EXPECT_LT(std::chrono::steady_clock::now() - started, Pasteboard::typeTimeout + 300ms);
}

// A reader that closes its end half way (a broken pipe on our side) costs
// only its own copy: the process lives on and serves the next reader.
TEST_F(DataControlPasteboardTest, AReaderThatStopsEarlyLeavesTheClipboardServed) {
  // 3 MiB, far more than a pipe holds by default on Linux (64 KiB), so the transfer cannot be
  // finished when the reader leaves after ten bytes.
  const auto image = testing::randomBytes(3 << 20);
  ASSERT_TRUE(await(pasteboard_->write({{{"image/png", image}}})));
  EXPECT_EQ(commandOutput("timeout 5 wl-paste --type image/png | head -c 10 | wc -c"), "10\n");
  // A full read from the same write shows that the broken transfer neither ended the offer nor
  // shifted where the next one starts.
  const auto served = wlPaste("image/png");
  EXPECT_EQ(served.size(), image.size());
  EXPECT_TRUE(served == image);
}

// Clearing is a successful write: the listing afterwards is an empty list, not an error, and the
// string written before no longer counts as held.
TEST_F(DataControlPasteboardTest, AnEmptyWriteLeavesTheClipboardEmpty) {
  ASSERT_TRUE(await(pasteboard_->writeString(u"to be cleared")));
  ASSERT_TRUE(await(pasteboard_->write({})));
  EXPECT_EQ(await(pasteboard_->itemTypes()), std::vector<std::vector<std::string>>{});
  // KWin never answers a reader of an empty clipboard: the reader gives up.
  EXPECT_EQ(commandOutput("timeout 2 wl-paste --list-types 2>/dev/null"), "");
  EXPECT_FALSE(pasteboard_->stillHolds(u"to be cleared"));
}

}  // namespace
}  // namespace quellmar::platform
