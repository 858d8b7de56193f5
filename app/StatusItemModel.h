#pragma once

#include <asio/any_io_executor.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppStatus.h"
#include "app/StatusMenu.h"
#include "platform/observation/Subscription.h"

namespace quellmar {

class AppModel;

// What the tray icon shows for one status.
struct StatusIconState {
  std::string symbol;                      // "MenuBarIcon", "sparkles", "pause.circle", ...
  std::u16string title;                    // the status title: tooltip and accessible description
  std::optional<double> downloadProgress;  // while downloading: the ring
  bool updateWaiting = false;              // the update dot
  friend bool operator==(const StatusIconState&, const StatusIconState&) = default;
};

// The model's side of the status item, read and called on the main thread.
struct StatusItemModel {
  std::function<StatusIconState()> icon;
  std::function<StatusMenuState()> menu;
  // Subscribes `changed` to every input of the icon and the menu.
  std::function<std::vector<platform::Subscription>(std::function<void()> changed)> observe;
  // Subscribes to the engine's last message.
  std::function<platform::Subscription(std::function<void()> changed)> observeMessage;
  std::function<std::optional<std::u16string>()> lastMessage;
  // Subscribes to whether the running correction needs a cancel button (it
  // has no cancel key), tells it, and cancels the run.
  std::function<platform::Subscription(std::function<void()> changed)> observeCancelButton;
  std::function<bool()> needsCancelButton;
  std::function<void()> cancelRun;
  std::function<void(StatusAction action, std::optional<ModelChoice> choice)> perform;
};

// What the status menu's choices need beyond the model.
struct StatusItemActions {
  asio::any_io_executor main;             // where the undo task runs
  std::function<void()> requestQuit;      // the application's quit path
  std::function<void(const std::string& url)> openLink;  // the default browser
};

// The status item's view of the application model: what the icon and menu
// show, what they follow and what their choices do. Holds the model weakly;
// once it is gone the item shows "ready" and does nothing.
StatusItemModel statusItemModel(std::weak_ptr<AppModel> model, StatusItemActions actions);

// The icon of one status: "MenuBarIcon" when ready, "sparkles" while
// correcting, "pause.circle", "exclamationmark.triangle.fill" when setup is
// needed, "arrow.down.circle" with the ring while downloading.
StatusIconState statusIcon(const AppStatus& status, bool updateWaiting);

}  // namespace quellmar
