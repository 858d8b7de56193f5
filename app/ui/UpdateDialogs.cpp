/*
 * Runs the steps of an update through one window, built on first use and refilled by present for
 * each step. onClose_ holds the answer to give if the user closes the window instead of pressing a
 * button. Whoever uses it empties it first, so a question is not answered twice. present hides the
 * notes and the progress bar, so a step that needs them shows them after calling it. present,
 * showDownloadProgress and dismiss assert the main thread.
 */
#include "app/ui/UpdateDialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "platform/bundle/AppDisplayName.h"
#include "platform/concurrency/MainThread.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/QtString.h"
#include "platform/ui/SafeText.h"
#include "platform/ui/Symbol.h"
#include "platform/ui/TextStyle.h"

namespace quellmar {
namespace {

QString q(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace

UpdateDialogs::UpdateDialogs(std::string runningVersion) : runningVersion_(std::move(runningVersion)) {}
// A question still open is answered as a closed window would answer it, so
// the check waiting for it ends.
UpdateDialogs::~UpdateDialogs() {
  // Emptied before the call, so that nothing reached from the callback can run it again. The
  // members still exist here, as they are destroyed after this body.
  if (auto close = std::exchange(onClose_, nullptr)) close();
}

QDialog* UpdateDialogs::window() const { return window_.get(); }

// Creates the widgets once; later calls return at once. Until the first call there is no progress
// bar, which showDownloadProgress checks for.
void UpdateDialogs::ensureWindow() {
  if (window_) return;
  window_ = std::make_unique<QDialog>();
  window_->setWindowTitle(QStringLiteral("Software Update"));
  auto* icon = new QLabel;
  icon->setPixmap(ui::symbolPixmap("MenuBarIcon", window_->palette().color(QPalette::WindowText), QSizeF(48, 48),
                                   window_->devicePixelRatioF()));
  icon->setAlignment(Qt::AlignTop);
  title_ = new QLabel;
  ui::setTextStyle(title_, ui::TextStyle::headline);
  body_ = new QLabel;
  body_->setWordWrap(true);
  notes_ = new QPlainTextEdit;
  notes_->setReadOnly(true);
  // Seven lines of notes; longer notes scroll.
  notes_->setFixedHeight(notes_->fontMetrics().lineSpacing() * 7 + 2 * notes_->frameWidth() + 8);
  progress_ = new QProgressBar;
  buttons_ = new QDialogButtonBox;
  auto* column = new QVBoxLayout;
  column->addWidget(title_);
  column->addWidget(body_);
  column->addWidget(notes_);
  column->addWidget(progress_);
  column->addWidget(buttons_);
  // A layout built on the window makes it the parent of the widgets in it, so the plain pointers
  // stay valid as long as window_ does.
  auto* row = new QHBoxLayout(window_.get());
  row->addWidget(icon);
  row->addLayout(column, 1);
  window_->setMinimumWidth(440);
  // Escape and the title bar's close button end up here. A plain hide() does not emit rejected, so
  // hiding the window from code gives no answer.
  QObject::connect(window_.get(), &QDialog::rejected, [this] {
    if (auto close = std::exchange(onClose_, nullptr)) close();
  });
}

void UpdateDialogs::present(const QString& title, const QString& body, std::vector<Button> buttons,
                            std::function<void()> onClose) {
  platform::assertMainThread();
  ensureWindow();
  // Replaces the handler of the step before without calling it: moving from checking to a found
  // update must not run the check's cancel.
  onClose_ = std::move(onClose);
  ui::setPlainText(title_, title);
  ui::setPlainText(body_, body);
  notes_->hide();
  progress_->hide();
  buttons_->clear();
  for (auto& button : buttons) {
    // The role only sets the button's place in the box. The box's own signals are not connected,
    // so each button acts through its clicked handler alone.
    QPushButton* push = buttons_->addButton(button.text, button.isDefault ? QDialogButtonBox::AcceptRole
                                                                            : QDialogButtonBox::RejectRole);
    push->setDefault(button.isDefault);
    QObject::connect(push, &QPushButton::clicked, [this, action = std::move(button.action)] {
      // Dropped before the action runs, so that a click gives one answer: Install replies install
      // and no later follows it.
      onClose_ = nullptr;
      window_->hide();
      if (action) action();
    });
  }
  // Refits the window to the new texts and buttons, now that the notes and the bar take no room.
  window_->adjustSize();
  window_->show();
  window_->raise();
  window_->activateWindow();
}

void UpdateDialogs::showChecking(std::function<void()> cancel) {
  // Closing the window counts as pressing Cancel, so the same callback is passed for both.
  present(QStringLiteral("Checking for updates…"), QString(), {{QStringLiteral("Cancel"), false, cancel}}, cancel);
  // A range of 0 to 0 makes Qt show a busy bar without a value.
  progress_->setRange(0, 0);
  progress_->show();
}

// There is no close handler, as nothing waits for an answer. The arguments go in with one arg()
// call, so a percent sign inside a value is not taken for a placeholder.
void UpdateDialogs::showUpToDate(const std::string& runningVersion) {
  present(QStringLiteral("You’re up to date!"),
          QStringLiteral("%1 %2 is the newest version available.")
              .arg(ui::toQString(platform::appDisplayName()), q(runningVersion)),
          {{QStringLiteral("OK"), true, nullptr}}, nullptr);
}

// Both the first button and closing the window reply later. An update that cannot be installed
// here offers only OK, so install is never replied for it.
void UpdateDialogs::showUpdateFound(const Found& update, std::function<void(Choice)> reply) {
  const QString name = ui::toQString(platform::appDisplayName());
  auto later = [reply] { reply(Choice::later); };
  if (update.installable) {
    present(QStringLiteral("A new version of %1 is available!").arg(name),
            QStringLiteral("%1 %2 is available; you have %3. Would you like to install it now?")
                .arg(name, q(update.version), q(runningVersion_)),
            {{QStringLiteral("Later"), false, later}, {QStringLiteral("Install"), true, [reply] { reply(Choice::install); }}},
            later);
  } else {
    present(QStringLiteral("A new version of %1 is available!").arg(name),
            QStringLiteral("%1 %2 is available; you have %3. This copy cannot update itself: install the new "
                           "version the way you installed this one (for example with your package manager).")
                .arg(name, q(update.version), q(runningVersion_)),
            {{QStringLiteral("OK"), true, later}}, later);
  }
  // Comes after present, which hides the notes, and the window is then fitted again to make room
  // for them.
  if (!update.notes.empty()) {
    notes_->setPlainText(ui::toQString(update.notes));
    notes_->show();
    window_->adjustSize();
  }
}

void UpdateDialogs::showInstalling(const std::string& version, std::function<void()> cancel) {
  present(QStringLiteral("Installing %1 %2…").arg(ui::toQString(platform::appDisplayName()), q(version)),
          QStringLiteral("Downloading and checking the update."), {{QStringLiteral("Cancel"), false, cancel}}, cancel);
  progress_->setRange(0, 0);
  progress_->show();
}

void UpdateDialogs::showDownloadProgress(std::uint64_t received, std::uint64_t total) {
  platform::assertMainThread();
  // With no known total the bar stays busy, and the division below is not reached with zero.
  if (!progress_ || total == 0) return;
  // Leaving the 0 to 0 range turns the busy bar into one that shows a value.
  progress_->setRange(0, 1000);
  // Counts in thousandths: 1,500,000 of 4,000,000 bytes gives 375. More received than the total is
  // cut to 1000. Multiplying in 64 bits before dividing keeps the fraction.
  progress_->setValue(static_cast<int>(std::min<std::uint64_t>(received, total) * 1000 / total));
}

// Closing the window replies false, as Later does; only Relaunch replies true.
void UpdateDialogs::showInstalled(const std::string& version, std::function<void(bool)> reply) {
  const QString name = ui::toQString(platform::appDisplayName());
  present(QStringLiteral("%1 %2 is installed.").arg(name, q(version)),
          QStringLiteral("Relaunch %1 to start using the new version.").arg(name),
          {{QStringLiteral("Later"), false, [reply] { reply(false); }},
           {QStringLiteral("Relaunch"), true, [reply] { reply(true); }}},
          [reply] { reply(false); });
}

void UpdateDialogs::showError(const std::u16string& message) {
  present(QStringLiteral("Update failed"), ui::toQString(message), {{QStringLiteral("OK"), true, nullptr}}, nullptr);
}

// Takes the window away without an answer: the close handler is dropped uncalled. It does nothing
// more if no window was ever built.
void UpdateDialogs::dismiss() {
  platform::assertMainThread();
  onClose_ = nullptr;
  if (window_) window_->hide();
}

}  // namespace quellmar
