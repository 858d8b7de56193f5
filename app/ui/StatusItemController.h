#pragma once

#include <asio/any_io_executor.hpp>

#include "app/ui/MessagePanel.h"
#include "app/StatusItemModel.h"

#include <QColor>
#include <QImage>
#include <QRect>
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

// The application's item in the system tray: its icon, tooltip and menu,
// and the message panel under it. It follows the model through the
// observers of `Model::observe`, refreshing once after each change, and
// turns menu choices into `Model::perform`. Main thread only.
class StatusItemController {
 public:
  using Model = StatusItemModel;

  StatusItemController(Model model, asio::any_io_executor main, platform::Clock& clock, MessageStages messageStages = {});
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
  // Reads the panel's colour where the icon sits now, and redraws the icon
  // when it changed.
  void followPanel();
  QColor iconTint() const;
  void showLastMessage();
  // Shows the message panel's cancel button while the running correction
  // has no cancel key, and takes it away after.
  void offerCancel();
  std::optional<QRect> iconPlace() const;
  void fill(QMenu& menu, const std::vector<StatusMenuEntry>& entries);
  static bool hasTrayHost();

  Model model_;
  asio::any_io_executor main_;
  MessagePanel messages_;
  std::unique_ptr<QMenu> menu_;
  std::unique_ptr<QSystemTrayIcon> tray_;
  // Without a tray host at launch: looks for one that starts later.
  std::unique_ptr<QTimer> trayWatch_;
  // Where the icon sits: the tray docks it some time after it is shown,
  // and may move it.
  std::unique_ptr<QTimer> placeWatch_;
  QRect placedAt_;
  // The panel's colour around the icon, where the screen tells it.
  std::optional<QColor> panel_;
  StatusIconState shown_;
  QAction* headerItem_ = nullptr;
  QAction* stopDownloadItem_ = nullptr;
  bool refreshPending_ = false;
  std::vector<platform::Subscription> watches_;
  platform::Subscription messageWatch_;
  platform::Subscription cancelWatch_;
  std::shared_ptr<StatusItemController*> life_;
};

}  // namespace quellmar
