/*
 * Checks which coordinate space a Wayland program's accessibility rectangles are taken to be in,
 * and how large a decoration is that a program draws itself. The fixture joins a fake workspace,
 * which names the front application, with fake window positions, and runs the coroutine under test
 * on its own io_context. The decoration test is plain arithmetic on two sizes.
 */
#include <gtest/gtest.h>

#include <asio/io_context.hpp>

#include "platform/accessibility/linux/WindowSpace.h"
#include "platform/concurrency/Task.h"
#include "platform/windowposition/fake/FakeWindowPositions.h"
#include "platform/workspace/fake/FakeWorkspace.h"

namespace quellmar::platform {
namespace {

// Lives in the unnamed namespace, where the templates behind EXPECT_EQ would not find it, so the
// tests write == themselves inside EXPECT_TRUE.
bool operator==(const WindowSpace& a, const WindowSpace& b) {
  return a.screenCoordinates == b.screenCoordinates && a.origin == b.origin && a.frameSize == b.frameSize;
}

class WaylandWindowSpaceTest : public testing::Test {
 protected:
  WindowSpace ask(WindowPositions* positions) {
    std::optional<WindowSpace> answer;
    auto source = waylandWindowSpace(workspace, positions);
    auto task = spawn(io.get_executor(), [&]() -> asio::awaitable<void> { answer = co_await source(); }());
    io.run();
    // Throws if the coroutine left no answer, so a missing result cannot pass as an empty
    // WindowSpace.
    return answer.value();
  }

  asio::io_context io;
  FakeWorkspace workspace;
  FakeWindowPositions positions;
};

TEST_F(WaylandWindowSpaceTest, CountsFromTheSurfaceOfTheFrontApplicationsWindow) {
  // A window counts only if its process is this one; the window of process 7 below therefore gives
  // no origin.
  workspace.setFrontmost(RunningApplication{.processID = 42});
  // The surface starts 23 px left of and 14 px above the frame, as with a client-side shadow. In
  // the title bar case it starts inside the frame instead, 4 px in and 29 px down, and no frame
  // size is expected.
  const FrontWindow native{.processID = 42, .frame = {{100, 80}, {554, 272}}, .surfaceOrigin = {77, 66}};
  struct Case {
    const char* name;
    std::optional<FrontWindow> window;
    WindowSpace expected;
  } const cases[] = {
      {"native window", native, {.screenCoordinates = false, .origin = Point{77, 66}, .frameSize = Size{554, 272}}},
      // KWin, measured: a Qt window framed at (336, 233), its surface at (340, 262).
      {"the compositor draws the title bar: no frame of the program's own",
       FrontWindow{.processID = 42, .frame = {{336, 233}, {608, 333}}, .surfaceOrigin = {340, 262}},
       {.screenCoordinates = false, .origin = Point{340, 262}}},
      {"Xwayland window: its programs tell screen coordinates",
       FrontWindow{.processID = 42, .isX11 = true, .frame = {{10, 20}, {300, 200}}, .surfaceOrigin = {10, 20}},
       {.screenCoordinates = true, .origin = Point{10, 20}}},
      {"another program's window has the focus",
       FrontWindow{.processID = 7, .frame = {{0, 0}, {10, 10}}, .surfaceOrigin = {0, 0}},
       {.screenCoordinates = false, .origin = std::nullopt}},
      {"the compositor did not answer", std::nullopt, {.screenCoordinates = false, .origin = std::nullopt}},
  };
  for (const auto& [name, window, expected] : cases) {
    positions.setFrontWindow(window);
    EXPECT_TRUE(ask(&positions) == expected) << name;
    // A finished run() leaves the context stopped; without the restart the next run() would return
    // at once and leave no answer.
    io.restart();
  }
}

TEST_F(WaylandWindowSpaceTest, WithoutACompositorThatTellsRectanglesStayTheWindows) {
  workspace.setFrontmost(RunningApplication{.processID = 42});
  // With nobody to ask, the origin is (0, 0), unlike the nullopt for a compositor that was asked
  // and did not answer.
  EXPECT_TRUE(ask(nullptr) == (WindowSpace{.screenCoordinates = false, .origin = Point{0, 0}}));
}

// The side border is half the extra width, and the title bar is the extra height less one such
// border at the bottom: (606 - 600) / 2 = 3 and 333 - 300 - 3 = 30. Content wider than the frame
// gives no inset at all, even though the heights differ by 33.
TEST(DrawnDecorationInsetTest, IsTheTitleBarAndBorderAProgramDrawsItself) {
  struct Case {
    const char* name;
    Size frame;
    Size content;
    Point expected;
  } const cases[] = {
      // Qt 6 on GNOME, measured: a 600 x 300 window shown 606 x 333.
      {"title bar of 30 and borders of 3", {606, 333}, {600, 300}, {3, 30}},
      {"the desktop draws the frame", {600, 300}, {600, 300}, {0, 0}},
      {"a title bar without borders", {600, 337}, {600, 300}, {0, 37}},
      {"content larger than the window", {590, 333}, {600, 300}, {0, 0}},
  };
  for (const auto& [name, frame, content, expected] : cases)
    EXPECT_EQ(drawnDecorationInset(frame, content), expected) << name;
}

}  // namespace
}  // namespace quellmar::platform
