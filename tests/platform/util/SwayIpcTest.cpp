/*
 * Tests the sway IPC client, from cutting a byte buffer into frames up to commands, events and a
 * lost connection. The frame test needs no socket; the others talk to a FakeSwayServer that
 * answers on its own thread. Commands return their result directly, whereas event and close
 * handlers are awaited by processing Qt events. Subscriptions must therefore be seen by the server
 * before a test sends events, or they would go to nobody.
 */
#include "platform/util/linux/SwayIpc.h"

#include <QCoreApplication>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "platform/util/FakeSwayServer.h"

namespace quellmar::platform {
namespace {

using testing::FakeSwayServer;
using testing::processEventsUntil;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The frame of "{}" is 16 bytes: 6 of magic, 4 of length, 4 of type and 2 of payload. Cutting it
// at 10 ends inside the header and at 15 inside the payload; both mean "wait for more", not an
// error. A wrong magic or a length of 0x7fffffff is refused at once, since waiting would never
// help.
TEST(SwayFrame, TakesWholeFramesOnlyAndRefusesWhatIsNoFrame) {
  const std::string one = swayFrame(7, "{}");
  const std::string two = swayFrame(0x80000005u, "[1]");
  const struct {
    std::string bytes;
    std::vector<std::pair<std::uint32_t, std::string>> frames;
    bool refused;
  } cases[] = {
      {"", {}, false},
      {one.substr(0, 10), {}, false},
      {one.substr(0, one.size() - 1), {}, false},
      {one, {{7, "{}"}}, false},
      {one + two, {{7, "{}"}, {0x80000005u, "[1]"}}, false},
      {one + two.substr(0, 3), {{7, "{}"}}, false},
      {"i3-ipX" + one.substr(6), {}, true},
      {"i3-ipc" + std::string("\xff\xff\xff\x7f", 4) + std::string(4, '\0'), {}, true},
  };
  for (const auto& c : cases) {
    std::string buffer = c.bytes;
    std::vector<std::pair<std::uint32_t, std::string>> taken;
    bool refused = false;
    for (;;) {
      // Each call removes the frame it returns from the buffer. An error means refused bytes, and
      // an empty optional means that no whole frame is left.
      auto frame = takeSwayFrame(buffer);
      if (!frame) {
        refused = true;
        break;
      }
      if (!*frame) break;
      taken.emplace_back((*frame)->type, (*frame)->payload);
    }
    EXPECT_EQ(taken, c.frames) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(refused, c.refused) << ::testing::PrintToString(c.bytes);
  }
}

class SwayIpcTest : public ::testing::Test {
 protected:
  // A failed connection is reported here and yields a null pointer.
  std::unique_ptr<SwayIpc> connect() {
    auto ipc = SwayIpc::connect(server_.socketPath());
    EXPECT_TRUE(ipc) << ipc.error();
    return ipc ? std::move(*ipc) : nullptr;
  }

  // QCoreApplication keeps references to argc and argv, so these members must be declared before
  // app_ and outlive it.
  int argc_ = 1;
  char name_[5] = "test";
  char* argv_[2] = {name_, nullptr};
  QCoreApplication app_{argc_, argv_};
  FakeSwayServer server_;
};

TEST_F(SwayIpcTest, CommandsSucceedOrFailWithSwaysOwnError) {
  const auto ipc = connect();
  server_.refuse("bindcode 9", "Unknown key or button 'Super'");
  EXPECT_TRUE(ipc->command("nop first"));
  const auto refused = ipc->command("bindcode 9 nop second");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Unknown key or button 'Super'");
  // The server records a command before it looks for refusals, so the refused one is listed too.
  EXPECT_THAT(server_.commands(), ElementsAre("nop first", "bindcode 9 nop second"));
}

TEST_F(SwayIpcTest, ASocketNobodyListensOnIsNoSway) {
  const auto ipc = SwayIpc::connect(server_.socketPath() + ".missing");
  ASSERT_FALSE(ipc);
  EXPECT_THAT(ipc.error(), HasSubstr("cannot reach sway's IPC socket"));
  EXPECT_FALSE(SwayIpc::connect(""));
}

TEST_F(SwayIpcTest, AStuckSwayFailsTheRequestWithinTheLimit) {
  const auto ipc = connect();
  // Called after connecting, so that the command is what goes unanswered.
  server_.stopAnswering();
  const auto start = std::chrono::steady_clock::now();
  const auto reply = ipc->command("nop stuck");
  ASSERT_FALSE(reply);
  EXPECT_THAT(reply.error(), HasSubstr("did not answer"));
  // Four times the limit leaves room for a slow machine while still catching a wait without end.
  EXPECT_LT(std::chrono::steady_clock::now() - start, SwayIpc::replyLimit * 4);
}

TEST_F(SwayIpcTest, EventsReachTheHandlersOfTheirKindUntilTheirSubscriptionEnds) {
  const auto ipc = connect();
  std::vector<std::string> seen;
  auto bindings = ipc->onEvent(SwayEvent::binding, [&seen](const nlohmann::json& event) {
    seen.push_back("binding " + event["binding"]["command"].get<std::string>());
  });
  // Declared before it is assigned because the handler captures it by reference to cancel it.
  Subscription workspaces;
  workspaces = ipc->onEvent(SwayEvent::workspace, [&](const nlohmann::json& event) {
    seen.push_back("workspace " + event["change"].get<std::string>());
    workspaces.cancel();  // from inside its own call
  });
  ASSERT_TRUE(processEventsUntil([&] {
    return server_.isSubscribed(SwayEvent::binding) && server_.isSubscribed(SwayEvent::workspace);
  }));
  server_.runBinding("nop one");
  server_.sendEvent(SwayEvent::workspace, {{"change", "reload"}});
  // Sent although the first workspace event cancels the subscription; if that failed, a second
  // "workspace reload" would show up in seen.
  server_.sendEvent(SwayEvent::workspace, {{"change", "reload"}});
  server_.runBinding("nop two");
  ASSERT_TRUE(processEventsUntil([&] { return seen.size() >= 3; }));
  bindings.cancel();
  server_.runBinding("nop three");
  server_.sendEvent(SwayEvent::workspace, {{"change", "focus"}});
  // Nothing is expected now, so there is no condition to wait for; the pause gives a wrongly
  // delivered event time to arrive.
  QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
  EXPECT_THAT(seen, ElementsAre("binding nop one", "workspace reload", "binding nop two"));
}

TEST_F(SwayIpcTest, ASwayThatQuitsIsToldOnceAndRefusesRequests) {
  const auto ipc = connect();
  int closed = 0;
  auto watch = ipc->onClosed([&closed] { ++closed; });
  server_.closeConnections();
  ASSERT_TRUE(processEventsUntil([&] { return !ipc->isConnected(); }));
  // Keeps processing events after the loss is noticed, so that a second call of the handler would
  // be counted.
  QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(ipc->command("nop after"));
}

}  // namespace
}  // namespace quellmar::platform
