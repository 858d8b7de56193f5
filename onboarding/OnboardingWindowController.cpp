#include "onboarding/OnboardingWindowController.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/ui/SafeText.h"

namespace quellmar {

OnboardingWindowController::OnboardingWindowController() = default;
OnboardingWindowController::~OnboardingWindowController() = default;

QWidget* OnboardingWindowController::window() const { return window_.get(); }

// Until the setup pages exist the window says so plainly.
void OnboardingWindowController::show() {
  if (!window_) {
    window_ = std::make_unique<QWidget>();
    window_->setWindowTitle(QStringLiteral("Set Up Quellmar"));
    auto* note = new QLabel;
    ui::setPlainText(note, QStringLiteral("The setup pages are not part of this build yet."));
    auto* layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(note);
  }
  window_->show();
  window_->raise();
  window_->activateWindow();
}

}  // namespace quellmar
