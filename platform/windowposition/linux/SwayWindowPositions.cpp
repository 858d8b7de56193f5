/*
 * Turns sway's window tree into the one window the overlay asks about. frontWindow() fetches a
 * fresh tree for each question and hands it to focusedIn(), which searches depth first for the
 * focused view and adds up its nested rectangles. A failed request is logged and ends as none,
 * just like a tree without a focused view.
 */
#include "platform/windowposition/linux/SwayWindowPositions.h"

#include "platform/concurrency/MainThread.h"
#include "platform/log/Logger.h"
#include "platform/util/linux/SwayIpc.h"

namespace quellmar::platform {

namespace {

using nlohmann::json;

// An absent or non-numeric member counts as 0, so an incomplete rectangle still yields usable
// coordinates.
double number(const json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_number() ? found->get<double>() : 0;
}

Rect rectOf(const json& node, const char* key) {
  const auto found = node.find(key);
  if (found == node.end() || !found->is_object()) return {};
  return {{number(*found, "x"), number(*found, "y")}, {number(*found, "width"), number(*found, "height")}};
}

// Containers can carry the focus too, so a node counts only if it also has a pid. The depth limit
// bounds the recursion on a malformed tree.
const json* focusedNode(const json& node, int depth) {
  if (!node.is_object()) return nullptr;
  if (node.value("focused", false) && node.contains("pid")) return &node;
  if (depth > 64) return nullptr;
  for (const char* children : {"nodes", "floating_nodes"}) {
    const auto found = node.find(children);
    if (found == node.end() || !found->is_array()) continue;
    for (const auto& child : *found)
      if (const auto* focused = focusedNode(child, depth + 1)) return focused;
  }
  return nullptr;
}

}  // namespace

std::optional<FrontWindow> SwayWindowPositions::focusedIn(const json& tree) {
  const auto* node = focusedNode(tree, 0);
  if (!node || !(*node)["pid"].is_number_integer()) return std::nullopt;
  const Rect container = rectOf(*node, "rect");
  const Rect content = rectOf(*node, "window_rect");
  // `geometry` is the part of its surface the program calls its window
  // (without client-side shadows); the surface starts that far up and left.
  const Rect geometry = rectOf(*node, "geometry");
  const double contentX = container.minX() + content.minX(), contentY = container.minY() + content.minY();
  FrontWindow window;
  window.processID = (*node)["pid"].get<pid_t>();
  window.isX11 = node->value("shell", std::string()) == "xwayland";
  window.frame = {{contentX, contentY}, content.size};
  // With container (100, 50), window_rect (2, 20) and geometry (10, 12), the content starts at
  // (102, 70). A Wayland surface then starts at (92, 58), an X11 one at (102, 70).
  window.surfaceOrigin =
      window.isX11 ? Point{contentX, contentY} : Point{contentX - geometry.minX(), contentY - geometry.minY()};
  return window;
}

asio::awaitable<std::optional<FrontWindow>> SwayWindowPositions::frontWindow() {
  assertMainThread();
  const auto tree = ipc_.request(SwayRequest::getTree);
  if (!tree) {
    Logger::overlay().error("sway did not tell where its windows are: {}", tree.error());
    co_return std::nullopt;
  }
  co_return focusedIn(*tree);
}

}  // namespace quellmar::platform
