/*
 * Checks how the focused window is found in sway's get_tree answer and where its surface starts on
 * the screen. A helper writes a small tree in which one view, or none, has the focus, and the
 * tests hand the parsed JSON to focusedIn(). Trees without a focused view must give no window, and
 * so must JSON of another shape.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "platform/windowposition/linux/SwayWindowPositions.h"

namespace quellmar::platform {
namespace {

// A workspace holding a tiled view beside a floating one; `focused` marks
// one of them, as sway's get_tree answers.
std::string tree(std::string_view focused, std::string_view floatingShell = "xdg_shell",
                 std::string_view floatingGeometry = R"({"x": 0, "y": 0, "width": 600, "height": 300})") {
  // Doubled braces come out as single ones; the four plain pairs take the arguments below in
  // order. The booleans print as true or false, which is valid JSON, and a name such as "none"
  // leaves both views without focus.
  return fmt::format(R"({{"type": "root", "focused": false, "nodes": [
    {{"type": "output", "name": "HEADLESS-1", "focused": false, "nodes": [
      {{"type": "workspace", "name": "1", "focused": false, "nodes": [
        {{"type": "con", "name": "tiled", "pid": 41, "shell": "xdg_shell", "focused": {},
          "rect": {{"x": 0, "y": 0, "width": 640, "height": 800}},
          "window_rect": {{"x": 2, "y": 24, "width": 636, "height": 774}},
          "geometry": {{"x": 0, "y": 0, "width": 636, "height": 774}}, "nodes": []}}],
       "floating_nodes": [
        {{"type": "floating_con", "name": "floating", "pid": 42, "shell": "{}", "focused": {},
          "rect": {{"x": 100, "y": 80, "width": 600, "height": 300}},
          "window_rect": {{"x": 0, "y": 0, "width": 600, "height": 300}},
          "geometry": {}, "nodes": []}}]}}]}}]}})",
                     focused == "tiled", floatingShell, focused == "floating", floatingGeometry);
}

struct Case {
  const char* name;
  std::string tree;
  std::optional<FrontWindow> expected;
};

TEST(SwayWindowPositionsTest, FindsTheFocusedViewAndWhereItsSurfaceStarts) {
  // The frame starts at rect plus window_rect: (0 + 2, 0 + 24) for the tiled view. The surface
  // starts at that point minus the geometry's offset, so the shadow case gives (100 - 23, 80 - 14)
  // = (77, 66). The frame's size comes from window_rect, which is why it stays 600 x 300 there and
  // not 554 x 272.
  const Case cases[] = {
      {"tiled view inside its border", tree("tiled"),
       FrontWindow{.processID = 41, .frame = {{2, 24}, {636, 774}}, .surfaceOrigin = {2, 24}}},
      {"floating view", tree("floating"),
       FrontWindow{.processID = 42, .frame = {{100, 80}, {600, 300}}, .surfaceOrigin = {100, 80}}},
      // A client-side shadow 23 px wide around the window the program draws.
      {"client-side shadow", tree("floating", "xdg_shell", R"({"x": 23, "y": 14, "width": 554, "height": 272})"),
       FrontWindow{.processID = 42, .frame = {{100, 80}, {600, 300}}, .surfaceOrigin = {77, 66}}},
      {"Xwayland window", tree("floating", "xwayland", R"({"x": 0, "y": 0, "width": 600, "height": 300})"),
       FrontWindow{.processID = 42, .isX11 = true, .frame = {{100, 80}, {600, 300}}, .surfaceOrigin = {100, 80}}},
      {"nothing focused", tree("none"), std::nullopt},
      {"not a tree", R"(["i3-ipc"])", std::nullopt},
      {"an empty answer", "{}", std::nullopt},
  };
  // parse() throws on text that is not JSON, so the odd cases here are valid JSON that is merely
  // no tree.
  for (const auto& [name, answer, expected] : cases)
    EXPECT_EQ(SwayWindowPositions::focusedIn(nlohmann::json::parse(answer)), expected) << name;
}

TEST(SwayWindowPositionsTest, AWorkspaceWithTheFocusIsNoWindow) {
  // An empty workspace is focused when it has no view: no pid, no window.
  const auto answer = R"({"type": "root", "nodes": [{"type": "workspace", "focused": true, "nodes": [],
    "rect": {"x": 0, "y": 0, "width": 1280, "height": 800}}]})";
  // The workspace has both the focus and a rect, so a search that went by those alone would report
  // a 1280 x 800 window.
  EXPECT_EQ(SwayWindowPositions::focusedIn(nlohmann::json::parse(answer)), std::nullopt);
}

}  // namespace
}  // namespace quellmar::platform
