#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <functional>
#include <memory>
#include <optional>

#include <QPointer>

#include "platform/concurrency/Clock.h"
#include "platform/concurrency/Task.h"

class QWidget;

namespace quellmar {
class PermissionsModel;
namespace platform {
class Workspace;
}
}  // namespace quellmar

namespace quellmar::onboarding {

class DragToAllowView;

// The small floating panel under the setup window that names the step left
// when Accessibility cannot be had from the window itself: the desktop has
// no accessibility service, or the user allowed and trust still has not
// come. While following, it looks four times a second and shows itself
// only then, 14 pixels under the setup window (over it when the screen
// has no room below). Main thread only.
class DragToAllowPanel {
 public:
  struct Services {
    asio::any_io_executor mainExecutor;
    platform::Clock& clock;
    platform::Workspace& workspace;
    // Whether the session has an accessibility service to switch on.
    std::function<asio::awaitable<bool>()> hasAccessibilityService;
  };

  static constexpr std::chrono::milliseconds pollInterval{250};

  // `onReturn` is the back button's action: it shows the setup window.
  DragToAllowPanel(PermissionsModel& permissions, Services services, std::function<void()> onReturn);
  ~DragToAllowPanel();
  DragToAllowPanel(const DragToAllowPanel&) = delete;
  DragToAllowPanel& operator=(const DragToAllowPanel&) = delete;

  // The setup window, which the panel follows.
  void setWindow(QWidget* window) { window_ = window; }

  // Starts following, unless already following.
  void show();
  // Stops following and hides the panel.
  void hide();
  bool isFollowing() const { return pollTask_.has_value(); }

  // One look: shows the panel where it belongs, or hides it.
  void step();

  // The panel's window; none until it was first shown.
  DragToAllowView* view() const { return view_.get(); }
  bool isVisible() const;

 private:
  using Token = std::weak_ptr<void>;

  static asio::awaitable<void> polling(Token alive, DragToAllowPanel* self);
  // The step the user has left to take; none while the panel has nothing to say.
  std::optional<QString> stepLeft() const;
  void place(const QString& step);
  void orderOut();

  PermissionsModel& permissions_;
  Services services_;
  std::function<void()> onReturn_;
  QPointer<QWidget> window_;
  std::unique_ptr<DragToAllowView> view_;
  // Asked when following starts; none until answered.
  std::optional<bool> hasService_;
  std::optional<platform::Task<void>> pollTask_;
  std::shared_ptr<int> lifetime_ = std::make_shared<int>();
};

}  // namespace quellmar::onboarding
