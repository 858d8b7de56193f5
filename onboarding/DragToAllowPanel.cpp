/*
 * Keeps a small panel with the next accessibility step placed by a window. show() starts one
 * coroutine that asks for the accessibility service once, then calls step() at every poll until it
 * is cancelled or the panel object is gone. step() works out from the permissions and the window
 * whether to place the panel or hide it, so changes show at the next poll.
 */
#include "onboarding/DragToAllowPanel.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "app/PermissionsModel.h"
#include "platform/concurrency/Cancellation.h"
#include "onboarding/DragToAllowView.h"
#include "onboarding/PanelPlacement.h"
#include "platform/workspace/Workspace.h"

namespace quellmar::onboarding {

DragToAllowPanel::DragToAllowPanel(PermissionsModel& permissions, Services services, std::function<void()> onReturn)
    : permissions_(permissions), services_(std::move(services)), onReturn_(std::move(onReturn)) {}

DragToAllowPanel::~DragToAllowPanel() {
  if (pollTask_) pollTask_->cancel();
}

void DragToAllowPanel::show() {
  // A task already held is kept, so repeated calls start no second one.
  if (pollTask_) return;
  pollTask_ = platform::spawn(services_.mainExecutor, polling(Token(lifetime_), this));
}

void DragToAllowPanel::hide() {
  if (pollTask_) pollTask_->cancel();
  // Cleared so that a later show() can start again.
  pollTask_.reset();
  orderOut();
}

bool DragToAllowPanel::isVisible() const { return view_ && view_->isVisible(); }

asio::awaitable<void> DragToAllowPanel::polling(Token alive, DragToAllowPanel* self) {
  const bool hasService = co_await self->services_.hasAccessibilityService();
  // The object may have gone during the wait; the coroutine holds its own token, so that is tested
  // before `self` is used.
  if (alive.expired()) co_return;
  self->hasService_ = hasService;
  platform::Clock& clock = self->services_.clock;
  while (!alive.expired()) {
    // A hide() while the service was asked for must not show the panel.
    const bool cancelled = co_await platform::isCancelled();
    if (cancelled) co_return;
    self->step();
    co_await clock.sleepFor(pollInterval);  // ends the task by throwing once it is cancelled
  }
}

// The order decides: trust ends the steps, and a missing service is told before the settings
// switch, even if access was allowed. nullopt means no panel.
std::optional<QString> DragToAllowPanel::stepLeft() const {
  if (permissions_.isAccessibilityTrusted().get()) return std::nullopt;
  if (hasService_ == false)
    return QStringLiteral(
        "Your desktop's accessibility service is not running. Install at-spi2-core, then log out and back in.");
  if (permissions_.hasAllowedAccessibility().get())
    return QStringLiteral("Switch on assistive technologies in your desktop's accessibility settings, then come back.");
  return std::nullopt;
}

void DragToAllowPanel::step() {
  const auto step = stepLeft();
  if (!step || !window_ || !window_->isVisible()) return orderOut();
  place(*step);
}

void DragToAllowPanel::place(const QString& step) {
  auto& workspace = services_.workspace;
  const auto frame = workspace.windowFrame(static_cast<std::uint32_t>(window_->winId()));
  const auto area = workspace.workArea();
  if (!frame || !area) return orderOut();
  if (!view_) view_ = std::make_unique<DragToAllowView>(onReturn_);
  if (view_->step() != step) view_->setStep(step);
  const QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
  const qreal scale = screen ? screen->devicePixelRatio() : 1.0;
  // The first pass, with height 0, is only for the width, since the height depends on it. At scale
  // 2 a frame 640 wide gives 320, and heightForWidth(320) feeds the second pass.
  const double width = panelFrame(*frame, *area, 0, scale).size.width / scale;
  const platform::Rect placed = panelFrame(*frame, *area, view_->heightForWidth(qRound(width)), scale);
  const QRect logical(qRound(placed.minX() / scale), qRound(placed.minY() / scale), qRound(placed.size.width / scale),
                      qRound(placed.size.height / scale));
  // Compared first, so an unmoved panel is not set again at every poll.
  if (view_->geometry() != logical) view_->setGeometry(logical);
  if (!view_->isVisible()) view_->show();
}

void DragToAllowPanel::orderOut() {
  if (view_) view_->hide();
}

}  // namespace quellmar::onboarding
