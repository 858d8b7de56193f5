#pragma once

#include <functional>
#include <optional>
#include <string>

namespace quellmar::platform {

// A button on a notice, and what pressing it does.
struct NoticeAction {
  std::u16string title;
  std::function<void()> onPress;
};

// Notices the desktop's own shell draws (its notification banners): they
// never take the keyboard, and a click on one reaches us without a window
// of ours. One notice shows at a time. Main thread only.
class DesktopNotifications {
 public:
  DesktopNotifications() = default;
  DesktopNotifications(const DesktopNotifications&) = delete;
  DesktopNotifications& operator=(const DesktopNotifications&) = delete;
  virtual ~DesktopNotifications() = default;

  // Shows `text`, replacing the notice shown before. With `action` the
  // notice stays until withdrawn and a click on it or its button runs the
  // action; without, the desktop takes it away after a short while.
  virtual void post(const std::u16string& text, std::optional<NoticeAction> action) = 0;
  // Takes the notice away, if one shows.
  virtual void withdraw() = 0;
};

}  // namespace quellmar::platform
