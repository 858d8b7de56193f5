#include "settings/SettingsWindowController.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/ui/SafeText.h"

namespace quellmar {

SettingsWindowController::SettingsWindowController() = default;
SettingsWindowController::~SettingsWindowController() = default;

QWidget* SettingsWindowController::window() const { return window_.get(); }

// Until the settings pages exist the window says so plainly.
void SettingsWindowController::show(std::optional<SettingsTab> tab) {
  if (tab) selectedTab_ = *tab;
  if (!window_) {
    window_ = std::make_unique<QWidget>();
    window_->setWindowTitle(QStringLiteral("Quellmar Settings"));
    auto* note = new QLabel;
    ui::setPlainText(note, QStringLiteral("The settings pages are not part of this build yet."));
    auto* layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(note);
  }
  window_->show();
  window_->raise();
  window_->activateWindow();
}

}  // namespace quellmar
