// An application whose window took the focus without announcing it on the
// accessibility bus (a toolkit that makes its window's accessible object
// only after the window took the focus; the peer never announces it): the
// workspace that follows the bus, Wayland's, finds it in front all the same,
// before anyone asks.
#include "PeerFields.h"

#include "platform/concurrency/EventLoopExecutor.h"
#include "platform/workspace/linux/AtspiWorkspace.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <optional>

namespace quellmar::desktop::testing {
namespace {

class UnannouncedActivation : public PeerFields {};

TEST_F(UnannouncedActivation, TheWorkspaceFindsTheWindowInFrontUnasked) {
  // Made before the peer comes up: its first look finds no window in front.
  const auto workspace = platform::makeAtspiWorkspace(platform::EventLoopExecutor(*loop_));
  std::optional<pid_t> announced;
  const auto subscription = workspace->observeActivation([&](const std::optional<platform::RunningApplication>& front) {
    if (front) announced = front->processID;
  });

  // Its first look done, it learns only from the bus.
  for (QElapsedTimer waited; !waited.isValid() || waited.elapsed() < 1000;) {
    if (!waited.isValid()) waited.start();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  ASSERT_FALSE(announced);

  auto peer = startPeer({u"Teh cat.", FieldKind::entry});
  ASSERT_TRUE(peer);
  // Asking would look again itself: the workspace must tell, unasked.
  EXPECT_TRUE(waitUntil([&] { return announced == peer->pid(); }))
      << "the workspace never found the peer in front; it saw " << announced.value_or(0);
}

}  // namespace
}  // namespace quellmar::desktop::testing
