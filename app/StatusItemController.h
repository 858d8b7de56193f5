#pragma once

#include <asio/any_io_executor.hpp>

#include "app/MessagePanel.h"
#include "app/StatusMenu.h"
#include "platform/observation/Subscription.h"

#include <QImage>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QTimer;

namespace quellmar {

// What the tray icon shows for one status.
struct StatusIconState {
  std::string symbol;                      // "MenuBarIcon", "sparkles", "pause.circle", ...
  std::u16string title;                    // the status title: tooltip and accessible description
  std::optional<double> downloadProgress;  // while downloading: the ring
  bool updateWaiting = false;              // the update dot
  friend bool operator==(const StatusIconState&, const StatusIconState&) = default;
};

// The application's item in the system tray: its icon, tooltip and menu,
// and the message panel under it. It follows the model through the
// observers of `Model::observe`, refreshing once after each change, and
// turns menu choices into `Model::perform`. Main thread only.
class StatusItemController {
 public:
  // The model's side, read and called on the main thread.
  struct Model {
    std::function<StatusIconState()> icon;
    std::function<StatusMenuState()> menu;
    // Subscribes `changed` to every input of the icon and the menu.
    std::function<std::vector<platform::Subscription>(std::function<void()> changed)> observe;
    // Subscribes to the engine's last message.
    std::function<platform::Subscription(std::function<void()> changed)> observeMessage;
    std::function<std::optional<std::u16string>()> lastMessage;
    std::function<void(StatusAction action, std::optional<ModelChoice> choice)> perform;
  };

  StatusItemController(Model model, asio::any_io_executor main, platform::Clock& clock);
  ~StatusItemController();
  StatusItemController(const StatusItemController&) = delete;
  StatusItemController& operator=(const StatusItemController&) = delete;

  // Redraws the icon and its tooltip, and keeps an open menu current.
  void refreshIcon();
  // The icon's picture as drawn last, at `devicePixelRatio`.
  QImage iconImage(QSize size, qreal devicePixelRatio) const;

  // What the menu entry for `action` does (not the model entries).
  void perform(StatusAction action) { model_.perform(action, std::nullopt); }
  // Shows `text` in the message panel, under the icon when the tray tells
  // where it is.
  void tell(const std::u16string& text);
  // Whether a tray host showed the icon: false from a launch without one
  // until one appears.
  bool isInTray() const;

  QSystemTrayIcon& tray() const;
  QMenu& menu() const;
  MessagePanel& messages() { return messages_; }

 private:
  void rebuildMenu();
  void scheduleRefresh();
  void showLastMessage();
  void fill(QMenu& menu, const std::vector<StatusMenuEntry>& entries);
  static bool hasTrayHost();

  Model model_;
  asio::any_io_executor main_;
  MessagePanel messages_;
  std::unique_ptr<QMenu> menu_;
  std::unique_ptr<QSystemTrayIcon> tray_;
  // Without a tray host at launch: looks for one that starts later.
  std::unique_ptr<QTimer> trayWatch_;
  StatusIconState shown_;
  QAction* headerItem_ = nullptr;
  QAction* stopDownloadItem_ = nullptr;
  bool refreshPending_ = false;
  std::vector<platform::Subscription> watches_;
  platform::Subscription messageWatch_;
  std::shared_ptr<StatusItemController*> life_;
};

}  // namespace quellmar
