/*
 * Checks where panelFrame puts a panel of height 60 for a given window, free area and scale.
 */
#include <gtest/gtest.h>

#include "onboarding/PanelPlacement.h"

namespace quellmar::onboarding {
namespace {

using platform::Rect;

TEST(PanelPlacementTest, CentredUnderTheWindowElseOverItElseAtTheFootOfTheScreen) {
  const Rect screen{{0, 0}, {1920, 1080}};
  // In the first row the window ends at 100 + 610 = 710, and a gap of 14 gives 724; centring gives
  // 600 + (580 - 470) / 2 = 655. Over the window it is 400 - 14 - 60 = 326, at the foot 1080 - 14
  // - 60 = 1006. Scale 2 doubles gap and panel.
  const struct {
    const char* what;
    Rect window;
    Rect area;
    double scale;
    Rect panel;
  } cases[] = {
      {"room below", {{600, 100}, {580, 610}}, screen, 1, {{655, 724}, {470, 60}}},
      {"no room below: over it", {{600, 400}, {580, 610}}, screen, 1, {{655, 326}, {470, 60}}},
      {"room neither below nor over it", {{600, 30}, {580, 1040}}, screen, 1, {{655, 1006}, {470, 60}}},
      {"a narrow window: 12 on each side", {{600, 100}, {320, 400}}, screen, 1, {{612, 514}, {296, 60}}},
      {"kept on the screen at its edge", {{-200, 100}, {580, 400}}, screen, 1, {{0, 514}, {470, 60}}},
      {"a panel on top: under the area's top", {{600, 40}, {580, 1000}}, {{0, 30}, {1920, 1050}}, 1,
       {{655, 1006}, {470, 60}}},
      {"at twice the scale", {{1200, 200}, {1160, 1220}}, {{0, 0}, {3840, 2160}}, 2, {{1310, 1448}, {940, 120}}},
  };
  for (const auto& test : cases) EXPECT_EQ(panelFrame(test.window, test.area, 60, test.scale), test.panel) << test.what;
}

}  // namespace
}  // namespace quellmar::onboarding
