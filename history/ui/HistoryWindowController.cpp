/*
 * Makes one window on the first show() and brings that same one forward on later calls. Pruning
 * comes before the window is made or shown, so the view starts from the pruned entries.
 */
#include "history/ui/HistoryWindowController.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWidget>

#include "history/ui/HistoryView.h"

namespace quellmar::history_ui {

namespace {

// Room left on the work area for the window manager's frame.
constexpr QSize frameAllowance{16, 48};

}  // namespace

HistoryWindowController::HistoryWindowController(CorrectionHistory& history, std::function<void()> onOpenSettings,
                                                 std::function<std::string()> describeModel)
    : history_(history), onOpenSettings_(std::move(onOpenSettings)), describeModel_(std::move(describeModel)) {}

// Defined here because the header only declares QWidget, and deleting window_ needs the full type.
HistoryWindowController::~HistoryWindowController() = default;

void HistoryWindowController::makeWindow() {
  window_ = std::make_unique<QWidget>(nullptr, Qt::Window);
  window_->setWindowTitle(QStringLiteral("Correction History"));
  auto* layout = new QVBoxLayout(window_.get());
  layout->setContentsMargins(0, 0, 0, 0);
  // view_ is a plain pointer: the window is the view's parent and deletes it.
  view_ = new HistoryView(history_, onOpenSettings_, describeModel_, window_.get());
  layout->addWidget(view_);
  // The view's own size, as far as the work area allows; the list scrolls.
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = screen->availableGeometry();
  // On an 800 by 600 work area, 784 by 552 is left after the frame, so the window gets that
  // instead of 900 by 580.
  const QSize size = HistoryView::preferredSize.boundedTo(area.size() - frameAllowance);
  window_->setFixedSize(size);
  auto* close = new QShortcut(QKeySequence::Close, window_.get());
  QObject::connect(close, &QShortcut::activated, window_.get(), &QWidget::close);
  window_->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

void HistoryWindowController::show() {
  history_.prune();
  if (!window_) makeWindow();
  window_->show();
  window_->raise();
  window_->activateWindow();
}

}  // namespace quellmar::history_ui
