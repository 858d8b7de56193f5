#include "onboarding/OnboardingView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <ranges>

#include "app/PermissionsModel.h"
#include "app/Preferences.h"
#include "onboarding/HistoryPage.h"
#include "onboarding/LanguagesPage.h"
#include "onboarding/OnboardingBackground.h"
#include "onboarding/OnboardingFooter.h"
#include "onboarding/OnboardingLook.h"
#include "onboarding/PageColumn.h"
#include "onboarding/PermissionsPage.h"
#include "onboarding/ProminentButton.h"
#include "onboarding/TriggerSettingsWatch.h"
#include "onboarding/TriggersPage.h"
#include "onboarding/TryItPage.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/ui/Binding.h"

namespace quellmar::onboarding {

OnboardingView::OnboardingView(OnboardingSources& sources, std::function<void()> onDone, std::function<void()> onClose)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      sources_(sources),
      onDone_(std::move(onDone)),
      onClose_(std::move(onClose)),
      scroll_(new QScrollArea(this)),
      footer_(new OnboardingFooter(this)) {
  setWindowTitle(QStringLiteral("Set Up Quellmar"));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->viewport()->setAutoFillBackground(false);
  scroll_->setAutoFillBackground(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(scroll_, 1);
  layout->addWidget(footer_);

  connect(footer_->mainButton(), &QPushButton::clicked, this, &OnboardingView::advance);
  connect(footer_->setUpLater(), &QPushButton::clicked, this, &OnboardingView::advance);
  connect(footer_->back(), &QPushButton::clicked, this, [this] {
    if (const auto before = previous(page_)) goBack(*before);
  });

  // Every value a page's rule reads: a change redraws the footer at once.
  const auto changed = [this](const auto&) { updateFooter(); };
  watchTriggerSettings(this, sources_.preferences, [this] { updateFooter(); });
  ui::holdSubscription(this, sources_.permissions.isAccessibilityTrusted().observe(changed));
  ui::holdSubscription(this, sources_.permissions.modelAvailability().observe(changed));
  ui::holdSubscription(this, sources_.preferences.languageSettings().observe(changed));
  showPage();
}

OnboardingView::~OnboardingView() = default;

std::optional<QString> OnboardingView::blockingMessage() const {
  switch (page_) {
    case OnboardingPage::triggers:
      if (!sources_.preferences.triggerDescription())
        return QStringLiteral("Keep at least one way to start a correction.");
      break;
    case OnboardingPage::permissions:
      if (!sources_.permissions.isReady()) return QStringLiteral("Quellmar stays inactive until both are ready.");
      break;
    case OnboardingPage::languages:
      if (sources_.preferences.enabledLanguages().empty()) return QStringLiteral("Add at least one language.");
      break;
    default:
      break;
  }
  return std::nullopt;
}

void OnboardingView::advance() {
  const auto following = next(page_);
  if (!following) {
    sources_.defaults.set(completedKey, platform::DefaultsValue::boolean(true));
    if (onDone_) onDone_();
    return;
  }
  page_ = *following;
  showPage();
}

void OnboardingView::goBack(OnboardingPage to) {
  page_ = to;
  showPage();
}

void OnboardingView::turnToMissingPermissions() {
  if (sources_.permissions.isReady() || page_ == OnboardingPage::permissions) return;
  const auto stored = sources_.defaults.object(completedKey);
  const bool* completed = stored ? stored->as<bool>() : nullptr;
  const bool finishedBefore = completed && *completed;
  if (page_ > OnboardingPage::permissions || finishedBefore) goBack(OnboardingPage::permissions);
}

QWidget* OnboardingView::makeContent() {
  switch (page_) {
    case OnboardingPage::welcome: return nullptr;
    case OnboardingPage::triggers:
      return new TriggersPage(sources_.preferences, sources_.layout, sources_.session,
                              {sources_.desktopShortcut, sources_.catchCommandTriggers, sources_.correctionCommand});
    case OnboardingPage::permissions:
      return new PermissionsPage(sources_.permissions, sources_.preferences, sources_.mainExecutor,
                                 sources_.hasAccessibilityService, sources_.session, sources_.shellExtension);
    case OnboardingPage::languages: return new LanguagesPage(sources_.preferences);
    case OnboardingPage::tryIt: return new TryItPage(sources_.preferences, sources_.isPaused, sources_.trigger);
    case OnboardingPage::history: return new HistoryPage(sources_.preferences, sources_.history);
  }
  return nullptr;
}

void OnboardingView::showPage() {
  // The old page goes at once: a recording ends, the samples start afresh.
  delete scroll_->takeWidget();
  content_ = makeContent();
  auto* column = new PageColumn(page_, content_);
  scroll_->setWidget(column);
  // The scroll area fills its widget's background; the window's shows through.
  column->setAutoFillBackground(false);
  scroll_->verticalScrollBar()->setValue(0);
  updateFooter();
  chainFocus();
  // The focus leaves the footer's button that turned the page: the first
  // Tab enters the new page, and Return still presses the main button.
  setFocus(Qt::OtherFocusReason);
}

void OnboardingView::updateFooter() {
  footer_->show(page_, blockingMessage(),
                page_ == OnboardingPage::permissions && !sources_.permissions.isReady());
  chainFocus();
}

// The page's controls in reading order, then the main button, "Set up
// later" and "Back": the page was made after the footer.
void OnboardingView::chainFocus() {
  QList<QWidget*> chain;
  if (content_)
    for (QWidget* child : content_->findChildren<QWidget*>())
      if (child->focusPolicy() & Qt::TabFocus) chain.push_back(child);
  chain << footer_->mainButton() << footer_->setUpLater() << footer_->back();
  for (qsizetype i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
  focusChain_ = chain;
}

bool OnboardingView::focusNextPrevChild(bool next) {
  if (focusWidget() != this) return QWidget::focusNextPrevChild(next);
  // From the window itself, Tab starts at the page's first control and
  // Shift+Tab at the footer's last.
  const auto reachable = [](QWidget* widget) {
    return widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus);
  };
  QWidget* target = nullptr;
  if (next) {
    const auto found = std::ranges::find_if(focusChain_, reachable);
    target = found == focusChain_.end() ? nullptr : *found;
  } else {
    const auto found = std::ranges::find_if(focusChain_ | std::views::reverse, reachable);
    target = found == std::ranges::end(focusChain_ | std::views::reverse) ? nullptr : *found;
  }
  if (!target) return QWidget::focusNextPrevChild(next);
  target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

void OnboardingView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintOnboardingBackground(painter, rect(), palette());
}

// The background moves the window, as its title bar does, once the pointer
// is dragged: a move started by a bare press would follow the pointer
// after the button is let go, until the next click.
void OnboardingView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    press_ = Press{event->globalPosition(), pos()};
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

// Only a drag moves the window, never a click: the window follows the
// pointer while the button is down. Where a program cannot place its own
// windows (Wayland), the compositor's move takes over.
void OnboardingView::mouseMoveEvent(QMouseEvent* event) {
  if (!press_ || !(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
  event->accept();
  const QPointF covered = event->globalPosition() - press_->pointer;
  if (!press_->isDrag && covered.manhattanLength() < QApplication::startDragDistance()) return;
  press_->isDrag = true;
  if (QGuiApplication::platformName().startsWith(QStringLiteral("wayland"))) {
    press_.reset();
    if (windowHandle()) windowHandle()->startSystemMove();
    return;
  }
  move(press_->window + covered.toPoint());
}

void OnboardingView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) press_.reset();
  QWidget::mouseReleaseEvent(event);
}

// Return and Enter press the focused push button, as in any dialog here;
// elsewhere they are the main button's, unless the focus is in a sample
// editor, which takes them first.
void OnboardingView::keyPressEvent(QKeyEvent* event) {
  // Escape that no control took (a recording, an open list) closes the window, as in a dialog.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    event->accept();
    return;
  }
  const bool confirms = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (confirms) {
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    QPushButton* pressed = focused && focused->isVisible() && focused->isEnabled() ? focused : footer_->mainButton();
    if (pressed->isEnabled()) pressed->click();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void OnboardingView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  footer_->setCompact(height() < preferredSize.height());
}

void OnboardingView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  activateWindow();
}

void OnboardingView::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (onClose_) onClose_();
}

}  // namespace quellmar::onboarding
