/*
 * Asks the user, in a dialog, to let the program use the desktop's accessibility interface, and
 * runs the caller's callback if the answer is Allow. Each request stores its callback first and
 * then shows one dialog, built on the first request and reused afterwards. The answer comes back
 * through the dialog's accepted and rejected signals, and both leave the stored callback empty.
 */
#include "app/ui/AccessibilityConsentDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/bundle/AppDisplayName.h"
#include "platform/concurrency/MainThread.h"
#include "platform/ui/QtString.h"
#include "platform/ui/SafeText.h"
#include "platform/ui/TextStyle.h"

namespace quellmar {

namespace {

QLabel* wrappedLabel(const QString& text, ui::TextStyle style, QWidget* parent) {
  auto* label = new QLabel(parent);
  ui::setPlainText(label, text);
  label->setFont(ui::font(style));
  label->setWordWrap(true);
  return label;
}

}  // namespace

AccessibilityConsentDialog::AccessibilityConsentDialog() = default;

AccessibilityConsentDialog::~AccessibilityConsentDialog() = default;

// Returns at once; the answer arrives later through the signals. A second call while the dialog is
// open replaces the callback, so the earlier caller hears nothing.
void AccessibilityConsentDialog::present(std::function<void()> onAllow) {
  platform::assertMainThread();
  onAllow_ = std::move(onAllow);
  if (!dialog_) build();
  dialog_->show();
  dialog_->raise();
  dialog_->activateWindow();
}

void AccessibilityConsentDialog::build() {
  const QString name = ui::toQString(platform::appDisplayName());
  dialog_ = std::make_unique<QDialog>();
  dialog_->setWindowTitle(QStringLiteral("%1 – Accessibility").arg(name));
  auto* layout = new QVBoxLayout(dialog_.get());
  layout->setSpacing(12);
  layout->addWidget(wrappedLabel(QStringLiteral("Allow %1 to read and correct your text fields?").arg(name),
                                 ui::TextStyle::headline, dialog_.get()));
  layout->addWidget(wrappedLabel(
      QStringLiteral("%1 reads the text field you are typing in and writes its corrections back through the "
                     "desktop's accessibility interface. Allowing it switches that interface on for your session.")
          .arg(name),
      ui::TextStyle::body, dialog_.get()));
  layout->addWidget(wrappedLabel(QStringLiteral("Applications that were already running may need a restart before "
                                                "%1 can reach their fields.")
                                     .arg(name),
                                 ui::TextStyle::callout, dialog_.get()));
  auto* buttons = new QDialogButtonBox(dialog_.get());
  QPushButton* allow = buttons->addButton(QStringLiteral("Allow"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("Not Now"), QDialogButtonBox::RejectRole);
  allow->setDefault(true);
  allow->setAutoDefault(true);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog_.get(), &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog_.get(), &QDialog::reject);
  // The callback is moved out before it runs, so it runs at most once per request, and a present()
  // made from inside it keeps its new callback.
  QObject::connect(dialog_.get(), &QDialog::accepted, [this] {
    if (auto allowed = std::exchange(onAllow_, nullptr)) allowed();
  });
  // Escape and the window's close button also end in reject(), so they count as Not Now and
  // release what the callback captured.
  QObject::connect(dialog_.get(), &QDialog::rejected, [this] { onAllow_ = nullptr; });
  // A fixed width gives the wrapped labels a definite line length: at an average character width
  // of 7 pixels the dialog is 420 wide.
  dialog_->setFixedWidth(dialog_->fontMetrics().averageCharWidth() * 60);
}

}  // namespace quellmar
