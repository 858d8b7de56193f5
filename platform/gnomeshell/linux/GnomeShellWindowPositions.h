#pragma once

#include "platform/windowposition/WindowPositions.h"

#include <QDBusMessage>

#include <chrono>

namespace quellmar::platform {

// The focused window as GNOME Shell places it, told by Quellmar's shell
// extension: the shell lets no other program ask.
class GnomeShellWindowPositions final : public WindowPositions {
 public:
  static constexpr std::chrono::milliseconds timeout{1000};

  asio::awaitable<std::optional<FrontWindow>> frontWindow() override;

  // The window of a `FrontWindow` reply; none for an error, a reply of
  // another shape or no focused window.
  static std::optional<FrontWindow> windowOf(const QDBusMessage& reply);
};

}  // namespace quellmar::platform
