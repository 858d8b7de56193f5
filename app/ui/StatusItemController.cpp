#include "app/ui/StatusItemController.h"

#include <asio/post.hpp>

#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>

#include "app/ui/StatusIcon.h"
#include "platform/concurrency/MainThread.h"
#include "platform/log/Logger.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/QtString.h"
#include "platform/ui/SafeText.h"

namespace quellmar {
namespace {

// The sizes trays ask for, in device-independent pixels.
constexpr int iconSizes[] = {16, 22, 24, 32, 48};
// How often a session without a tray host is looked at again.
constexpr auto trayWatchInterval = std::chrono::seconds(2);
// How often the icon's place is looked at.
constexpr auto placeWatchInterval = std::chrono::milliseconds(500);

}  // namespace

StatusItemController::StatusItemController(Model model, asio::any_io_executor main, platform::Clock& clock,
                                           MessageStages messageStages)
    : model_(std::move(model)),
      main_(std::move(main)),
      messages_(main_, clock, std::move(messageStages)),
      menu_(std::make_unique<QMenu>()),
      tray_(std::make_unique<QSystemTrayIcon>()),
      life_(std::make_shared<StatusItemController*>(this)) {
  menu_->setToolTipsVisible(true);
  tray_->setContextMenu(menu_.get());
  QObject::connect(menu_.get(), &QMenu::aboutToShow, [this] {
    messages_.hide();
    rebuildMenu();
  });
  // XEmbed trays leave the left click to the application: it opens the menu too.
  QObject::connect(tray_.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason != QSystemTrayIcon::Trigger) return;
    const QRect icon = tray_->geometry();
    menu_->popup(icon.isValid() ? icon.bottomLeft() + QPoint(0, 1) : QCursor::pos());
  });
  // The icon is drawn in a colour of the palette chosen for the panel.
  ui::followAppearance(menu_.get(), [this] {
    // A new look of the desktop may be the panel's too.
    placedAt_ = QRect();
    followPanel();
    scheduleRefresh();
  });
  placeWatch_ = std::make_unique<QTimer>();
  placeWatch_->setInterval(placeWatchInterval);
  QObject::connect(placeWatch_.get(), &QTimer::timeout, [this] { followPanel(); });
  placeWatch_->start();
  refreshIcon();
  rebuildMenu();
  tray_->show();
  // The toolkit docks an icon only into a tray that is there when it is shown.
  if (!hasTrayHost()) {
    trayWatch_ = std::make_unique<QTimer>();
    trayWatch_->setInterval(trayWatchInterval);
    QObject::connect(trayWatch_.get(), &QTimer::timeout, [this] {
      if (!hasTrayHost()) return;
      trayWatch_->stop();
      platform::Logger::app().info("A tray host appeared: showing the icon");
      tray_->hide();
      tray_->show();
    });
    trayWatch_->start();
  }
  watches_ = model_.observe([weak = std::weak_ptr(life_)] {
    if (const auto self = weak.lock()) (*self)->scheduleRefresh();
  });
  if (model_.observeCancelButton)
    cancelWatch_ = model_.observeCancelButton([weak = std::weak_ptr(life_)] {
      if (const auto self = weak.lock()) (*self)->offerCancel();
    });
  messageWatch_ = model_.observeMessage([this, weak = std::weak_ptr(life_)] {
    // The value is read in a task after the change is in place.
    asio::post(main_, [weak] {
      if (const auto self = weak.lock()) (*self)->showLastMessage();
    });
  });
}

StatusItemController::~StatusItemController() { tray_->hide(); }

QSystemTrayIcon& StatusItemController::tray() const { return *tray_; }
QMenu& StatusItemController::menu() const { return *menu_; }

void StatusItemController::scheduleRefresh() {
  if (refreshPending_) return;
  refreshPending_ = true;
  asio::post(main_, [weak = std::weak_ptr(life_)] {
    const auto self = weak.lock();
    if (!self) return;
    auto& controller = **self;
    controller.refreshPending_ = false;
    controller.refreshIcon();
    // A D-Bus tray host may show the menu without asking first.
    if (!controller.menu_->isVisible()) controller.rebuildMenu();
  });
}

void StatusItemController::followPanel() {
  const QRect place = isInTray() ? tray_->geometry() : QRect();
  if (place == placedAt_) return;
  placedAt_ = place;
  QScreen* screen = place.isValid() ? QGuiApplication::screenAt(place.center()) : nullptr;
  const auto panel = screen ? status_icon::panelColor(*screen, place) : std::nullopt;
  if (panel == panel_) return;
  panel_ = panel;
  scheduleRefresh();
}

QColor StatusItemController::iconTint() const { return status_icon::tintOn(panel_, QApplication::palette()); }

QImage StatusItemController::iconImage(QSize size, qreal devicePixelRatio) const {
  QImage image = status_icon::symbol(shown_.symbol, size, devicePixelRatio, iconTint());
  // The badge tints the whole picture, so the ring goes on after it.
  if (shown_.updateWaiting) image = status_icon::badged(image, iconTint());
  if (shown_.downloadProgress) image = status_icon::withProgressRing(image, *shown_.downloadProgress);
  return image;
}

void StatusItemController::refreshIcon() {
  platform::assertMainThread();
  shown_ = model_.icon();
  QIcon icon;
  const qreal ratio = qApp->devicePixelRatio();
  for (const int size : iconSizes) {
    const QImage image = iconImage(QSize(size, size), ratio);
    if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
  }
  tray_->setIcon(icon);
  tray_->setToolTip(ui::toQString(shown_.title));
  // A closed menu is rebuilt whole by the refresh, or when it opens.
  if (menu_->isVisible() && (headerItem_ || stopDownloadItem_)) {
    const StatusMenuState state = model_.menu();
    if (headerItem_) headerItem_->setText(ui::literalMenuText(ui::toQString(state.header)));
    if (stopDownloadItem_) stopDownloadItem_->setVisible(state.leadingDownload.has_value());
  }
}

void StatusItemController::rebuildMenu() {
  // Submenus and choice groups are the menu's children, which clear() keeps.
  qDeleteAll(menu_->findChildren<QMenu*>(Qt::FindDirectChildrenOnly));
  qDeleteAll(menu_->findChildren<QActionGroup*>(Qt::FindDirectChildrenOnly));
  menu_->clear();
  headerItem_ = nullptr;
  stopDownloadItem_ = nullptr;
  fill(*menu_, statusMenuEntries(model_.menu()));
}

void StatusItemController::fill(QMenu& menu, const std::vector<StatusMenuEntry>& entries) {
  QActionGroup* choices = nullptr;  // the menu's one-of choices
  for (const StatusMenuEntry& entry : entries) {
    if (entry.kind == StatusMenuEntry::Kind::separator) {
      menu.addSeparator()->setVisible(entry.visible);
      continue;
    }
    const QString title = ui::literalMenuText(ui::toQString(entry.title));
    if (entry.kind == StatusMenuEntry::Kind::submenu) {
      fill(*menu.addMenu(title), entry.submenu);
      continue;
    }
    QAction* action = menu.addAction(title);
    action->setEnabled(entry.enabled);
    action->setVisible(entry.visible);
    action->setCheckable(entry.checkable);
    action->setChecked(entry.checked);
    if (entry.exclusive) {
      if (!choices) choices = new QActionGroup(&menu);
      action->setActionGroup(choices);
    }
    if (entry.badge) action->setIcon(QPixmap::fromImage(status_icon::updateBadgeImage(menu.devicePixelRatioF())));
    if (entry.role == StatusMenuEntry::Role::header) headerItem_ = action;
    if (entry.role == StatusMenuEntry::Role::stopDownload) stopDownloadItem_ = action;
    if (entry.action) {
      QObject::connect(action, &QAction::triggered, [this, what = *entry.action, choice = entry.choice] {
        model_.perform(what, choice);
      });
    }
  }
}

void StatusItemController::showLastMessage() {
  if (const auto message = model_.lastMessage()) tell(*message);
}

void StatusItemController::tell(const std::u16string& text) {
  platform::assertMainThread();
  messages_.show(text, iconPlace());
}

std::optional<QRect> StatusItemController::iconPlace() const {
  // XEmbed trays report the icon's place; without a tray, or with a host
  // that tells none, the message shows at the top right corner.
  const QRect icon = isInTray() ? tray_->geometry() : QRect();
  return icon.isValid() && !icon.isEmpty() ? std::optional(icon) : std::nullopt;
}

void StatusItemController::offerCancel() {
  platform::assertMainThread();
  // Where a button would take the keyboard from the field, none is offered.
  if (model_.needsCancelButton && model_.needsCancelButton() && messages_.canOfferCancel()) {
    messages_.showCancel(u"Correcting…", iconPlace(), [cancel = model_.cancelRun] {
      if (cancel) cancel();
    });
  } else {
    messages_.withdrawCancel();
  }
}

bool StatusItemController::hasTrayHost() { return QSystemTrayIcon::isSystemTrayAvailable(); }

bool StatusItemController::isInTray() const { return !trayWatch_ || !trayWatch_->isActive(); }

}  // namespace quellmar
