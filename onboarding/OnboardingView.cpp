#include "onboarding/OnboardingView.h"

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
  useDarkLook(this);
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
      if (!sources_.permissions.isReady()) return QStringLiteral("Quellmar stays inactive until you allow both.");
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

QWidget* OnboardingView::makeContent() {
  switch (page_) {
    case OnboardingPage::welcome: return nullptr;
    case OnboardingPage::triggers: return new TriggersPage(sources_.preferences, sources_.layout, sources_.session);
    case OnboardingPage::permissions:
      return new PermissionsPage(sources_.permissions, sources_.preferences, sources_.mainExecutor,
                                 sources_.hasAccessibilityService);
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
}

void OnboardingView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintOnboardingBackground(painter, rect(), palette());
}

// The background moves the window, as its title bar does.
void OnboardingView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && windowHandle()) {
    windowHandle()->startSystemMove();
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

// Return and Enter press the focused push button, as in any dialog here;
// elsewhere they are the main button's, unless the focus is in a sample
// editor, which takes them first.
void OnboardingView::keyPressEvent(QKeyEvent* event) {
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

void OnboardingView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  activateWindow();
}

void OnboardingView::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (onClose_) onClose_();
}

}  // namespace quellmar::onboarding
