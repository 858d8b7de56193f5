#pragma once

#include <functional>
#include <memory>

#include "app/AppStatus.h"
#include "app/StatusItemController.h"

namespace quellmar {

class AppModel;

// What the status menu's choices need beyond the model.
struct StatusItemActions {
  asio::any_io_executor main;             // where the undo task runs
  std::function<void()> requestQuit;      // the application's quit path
  std::function<void(const std::string& url)> openLink;  // the default browser
};

// The status item's view of the application model: what the icon and menu
// show, what they follow and what their choices do. Holds the model weakly;
// once it is gone the item shows "ready" and does nothing.
StatusItemController::Model statusItemModel(std::weak_ptr<AppModel> model, StatusItemActions actions);

// The icon of one status: "MenuBarIcon" when ready, "sparkles" while
// correcting, "pause.circle", "exclamationmark.triangle.fill" when setup is
// needed, "arrow.down.circle" with the ring while downloading.
StatusIconState statusIcon(const AppStatus& status, bool updateWaiting);

}  // namespace quellmar
