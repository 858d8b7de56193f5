/*
 * Drives OverlayController with a ScriptedDesktop, which records each frame and view presented,
 * and a FakeWorkspace, which sends application switches. show() takes rectangles in screen pixels,
 * drops those with no area or off the screens, scales the rest to logical coordinates and presents
 * one panel around them with a margin of 4. The rectangles in the view are relative to the panel's
 * corner. While the overlay is visible the controller observes application switches, and an
 * activation hides it.
 */
#include "desktop/OverlayController.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ScriptedOverlayDesktop.h"
#include "platform/log/fake/LogCapture.h"
#include "platform/workspace/fake/FakeWorkspace.h"

namespace quellmar {
namespace {

using desktop::testing::ScriptedDesktop;
using platform::FakeWorkspace;
using platform::LogCapture;
using platform::Rect;
using testing::ElementsAre;

Rect rect(double x, double y, double w, double h) { return {{x, y}, {w, h}}; }

struct Fixture {
  ScriptedDesktop desktop;
  FakeWorkspace workspace;
  OverlayController overlay{desktop, &workspace};
  std::vector<bool> visibility;
  // Declared last, so the subscription ends before the vector its callback writes to is destroyed.
  // The callback hears of changes and not of the initial state, which is why a refused show leaves
  // the vector empty.
  platform::Subscription watch = overlay.isVisible().observe([this](const bool& v) { visibility.push_back(v); });
};

TEST(OverlayController, PlacesThePanelAroundTheRectsWithItsMargin) {
  Fixture f;
  f.overlay.show({rect(100, 200, 50, 20), rect(0, 0, 0, 10), rect(120, 230, 10, 15)}, OverlayStyle::scanning);
  ASSERT_EQ(f.desktop.shown.size(), 1u);
  // The rectangle of zero width is dropped. The other two span x 100 to 150 and y 200 to 245, and
  // 4 on each side gives (96, 196, 58, 53). Inside the panel the second one starts at 120 - 96 =
  // 24 and 230 - 196 = 34.
  EXPECT_EQ(f.desktop.shown[0].frame, rect(96, 196, 58, 53));
  EXPECT_THAT(f.desktop.shown[0].view.rects, ElementsAre(rect(4, 4, 50, 20), rect(24, 34, 10, 15)));
  EXPECT_EQ(f.desktop.shown[0].view.style, OverlayStyle::scanning);
  EXPECT_EQ(f.desktop.shown[0].view.sweepDuration, 1.4);
  EXPECT_EQ(f.desktop.shown[0].view.cornerRadius, 4);
  EXPECT_THAT(f.visibility, ElementsAre(true));

  // Shown again: the same panel, moved, observing switches once.
  f.overlay.show({rect(10, 10, 5, 5)}, OverlayStyle::settled);
  EXPECT_EQ(f.desktop.panelsMade, 1);
  EXPECT_EQ(f.desktop.shown.back().frame, rect(6, 6, 13, 13));
  EXPECT_THAT(f.visibility, ElementsAre(true));
  EXPECT_TRUE(f.overlay.isObservingAppSwitches());
}

TEST(OverlayController, RefusesWhenNoRectCanBeShown) {
  // A negative width counts as no area. The last rectangle ends at x = -100, left of the screen.
  const std::vector<std::pair<std::string, std::vector<Rect>>> cases{
      {"none", {}},
      {"no area", {rect(10, 10, 0, 5), rect(10, 10, 5, 0), rect(10, 10, -5, 5)}},
      {"off every screen", {rect(5000, 5000, 100, 20), rect(-300, 10, 200, 20)}},
  };
  for (const auto& [name, rects] : cases) {
    // A new fixture for each case, so the panel count and the visibility list start empty.
    Fixture f;
    LogCapture log;
    f.overlay.show(rects, OverlayStyle::scanning);
    EXPECT_EQ(f.desktop.panelsMade, 0) << name;
    EXPECT_TRUE(f.visibility.empty()) << name;
    EXPECT_FALSE(f.overlay.isObservingAppSwitches()) << name;
    EXPECT_THAT(log.messages(), ElementsAre("Refusing to show overlay with no usable rects")) << name;
  }
  // A refusal while showing leaves the overlay as it was.
  Fixture f;
  f.overlay.show({rect(10, 10, 5, 5)}, OverlayStyle::scanning);
  f.overlay.show({}, OverlayStyle::settled);
  EXPECT_EQ(f.desktop.shown.size(), 1u);
  EXPECT_TRUE(f.overlay.isVisible().get());
}

TEST(OverlayController, ClipsHugeBoundsToTheScreens) {
  Fixture f;
  f.desktop.screenRects = {rect(0, 0, 1280, 1024), rect(1280, 0, 1920, 1080)};
  f.overlay.show({rect(-1e6, -1e6, 2e6, 2e6)}, OverlayStyle::scanning);
  ASSERT_EQ(f.desktop.shown.size(), 1u);
  // The box around both screens is 1280 + 1920 = 3200 wide and as high as the taller one. The
  // margin may not leave it, so the view's rectangle fills the panel from (0, 0).
  EXPECT_EQ(f.desktop.shown[0].frame, rect(0, 0, 3200, 1080));
  EXPECT_THAT(f.desktop.shown[0].view.rects, ElementsAre(rect(0, 0, 3200, 1080)));

  // A line on the second screen, at its right edge: the margin stops there too.
  f.overlay.show({rect(3100, 500, 100, 20)}, OverlayStyle::scanning);
  // The line ends at 3200, the edge of the screen, so the width grows by the left margin alone,
  // 100 + 4, while the height gets both, 20 + 8.
  EXPECT_EQ(f.desktop.shown[1].frame, rect(3096, 496, 104, 28));
}

TEST(OverlayController, ScalesScreenPixelsToLogicalCoordinates) {
  // The first rectangle is the screen in pixels, the second the same screen in logical
  // coordinates.
  const OverlayScreen unscaled{rect(0, 0, 1280, 1024), rect(0, 0, 1280, 1024)};
  const OverlayScreen doubled{rect(2560, 0, 2560, 2048), rect(2560, 0, 1280, 1024)};
  EXPECT_EQ(flipToScreenCoordinates(rect(10, -20, 30, 40), unscaled), rect(10, -20, 30, 40));
  // Measured from the screen's corner: 2570 is 10 pixels in, which is 5 logical units, so x
  // becomes 2560 + 5. The size is halved.
  EXPECT_EQ(flipToScreenCoordinates(rect(2570, -20, 30, 40), doubled), rect(2565, -10, 15, 20));

  Fixture f;
  f.desktop.ratio = 2;
  f.desktop.screenRects = {rect(0, 0, 2560, 2048), rect(2560, 0, 2560, 2048)};
  f.overlay.show({rect(200, 400, 100, 40)}, OverlayStyle::scanning);
  // Scaling comes before the margin: 200 pixels become 100, and then 4 are taken off.
  EXPECT_EQ(f.desktop.shown[0].frame, rect(96, 196, 58, 28));
  EXPECT_THAT(f.desktop.shown[0].view.rects, ElementsAre(rect(4, 4, 50, 20)));
  // On the second screen, from its own corner: halving the pixels alone would
  // put the panel on the first.
  f.overlay.show({rect(2760, 400, 100, 40)}, OverlayStyle::scanning);
  EXPECT_EQ(f.desktop.shown[1].frame, rect(2656, 196, 58, 28));
  // Lines across both screens follow the one showing most of them.
  f.overlay.show({rect(2500, 400, 100, 40)}, OverlayStyle::scanning);
  // 60 of the 100 pixels lie on the first screen, so its corner and scale apply: 2500 / 2 - 4 =
  // 1246.
  EXPECT_EQ(f.desktop.shown[2].frame, rect(1246, 196, 58, 28));
}

TEST(OverlayController, UnionOfRects) {
  // No rectangles give nullopt, not an empty rectangle at the origin that a caller could take for
  // a place.
  EXPECT_EQ(OverlayController::unionRect({}), std::nullopt);
  EXPECT_EQ(OverlayController::unionRect({rect(1, 2, 3, 4)}), rect(1, 2, 3, 4));
  // x runs from -5 to 15 and y from 10 to 22.
  EXPECT_EQ(OverlayController::unionRect({rect(10, 10, 5, 5), rect(-5, 20, 2, 2)}), rect(-5, 10, 20, 12));
}

TEST(OverlayController, AnyActivationHidesItUntilTheNextShow) {
  Fixture f;
  LogCapture log;
  f.overlay.hide();
  EXPECT_EQ(f.desktop.orderedOut, 0) << "nothing was showing";
  f.overlay.show({rect(10, 10, 5, 5)}, OverlayStyle::scanning);
  f.workspace.activate(platform::RunningApplication{.processID = 42});
  EXPECT_FALSE(f.overlay.isVisible().get());
  EXPECT_FALSE(f.overlay.isObservingAppSwitches());
  EXPECT_EQ(f.desktop.orderedOut, 1);
  EXPECT_THAT(log.messages(), ElementsAre("Hiding the overlay because the user switched apps"));

  // No longer observed: another activation changes nothing.
  f.workspace.activate(std::nullopt);
  EXPECT_EQ(log.messages().size(), 1u);
  f.overlay.show({rect(10, 10, 5, 5)}, OverlayStyle::scanning);
  EXPECT_TRUE(f.overlay.isObservingAppSwitches());
  f.overlay.hide();
  // The list starts with true: the hide() before the first show reported no change.
  EXPECT_THAT(f.visibility, ElementsAre(true, false, true, false));
}

}  // namespace
}  // namespace quellmar
