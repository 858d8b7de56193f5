#include "onboarding/OnboardingWindowController.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <QScreen>
#include <QShortcut>

#include "app/PermissionsModel.h"
#include "onboarding/OnboardingView.h"
#include "platform/concurrency/MainThread.h"

namespace quellmar::onboarding {

namespace {

// Room left on the work area for the window manager's frame.
constexpr QSize frameAllowance{16, 48};

// Calls `member` of the controller while it lives.
template <class Member>
std::function<void()> weakly(const std::shared_ptr<OnboardingWindowController*>& self, Member member) {
  return [weak = std::weak_ptr(self), member] {
    if (const auto controller = weak.lock()) ((*controller)->*member)();
  };
}

}  // namespace

OnboardingWindowController::OnboardingWindowController(OnboardingSources sources) : sources_(std::move(sources)) {}

OnboardingWindowController::~OnboardingWindowController() = default;

void OnboardingWindowController::makeWindow() {
  window_ = std::make_unique<OnboardingView>(sources_, weakly(self_, &OnboardingWindowController::finish),
                                             weakly(self_, &OnboardingWindowController::cleanup));
  // The content's own size as far as the work area allows; the page scrolls,
  // the footer stays in reach.
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  window_->setFixedSize(OnboardingView::preferredSize.boundedTo(area.size() - frameAllowance));
  auto* close = new QShortcut(QKeySequence::Close, window_.get());
  QObject::connect(close, &QShortcut::activated, window_.get(), &QWidget::close);
  // Centred once: a window the user moved stays where it was put.
  window_->move(area.center() - QPoint(window_->width() / 2, window_->height() / 2));
}

void OnboardingWindowController::show() {
  platform::assertMainThread();
  if (!window_) makeWindow();
  window_->turnToMissingPermissions();
  sources_.permissions.startPolling();
  window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
  window_->show();
  window_->raise();
  window_->activateWindow();
}

void OnboardingWindowController::cleanup() {
  sources_.permissions.stopPolling();
}

void OnboardingWindowController::finish() {
  cleanup();
  window_->hide();
}

}  // namespace quellmar::onboarding
