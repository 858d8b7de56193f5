#pragma once

#include "platform/windowposition/WindowPositions.h"

#include <nlohmann/json.hpp>

namespace quellmar::platform {

class SwayIpc;

// The focused window from sway's tree (`get_tree` over its IPC), on any
// wlroots compositor that speaks sway's IPC.
class SwayWindowPositions final : public WindowPositions {
 public:
  explicit SwayWindowPositions(SwayIpc& ipc) : ipc_(ipc) {}

  asio::awaitable<std::optional<FrontWindow>> frontWindow() override;

  // The focused view of a `get_tree` answer; none when nothing is focused
  // or the answer is not a tree.
  static std::optional<FrontWindow> focusedIn(const nlohmann::json& tree);

 private:
  SwayIpc& ipc_;
};

}  // namespace quellmar::platform
