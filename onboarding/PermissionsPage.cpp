/*
 * Each row is rebuilt whole from current values: a show method reads the permissions model,
 * preferences or shell extension and hands its row a complete state. Observers on the model and
 * the language settings call these methods again on change, while the overlay row is refreshed
 * only at construction and after an install attempt. One question, whether the accessibility
 * service runs, is answered asynchronously; its answer is stored and the accessibility row shown
 * again. Button presses go the other way, from the row's action to the permissions model or the
 * installer.
 */
#include "onboarding/PermissionsPage.h"

#include <QPointer>
#include <QVBoxLayout>

#include "app/DictionaryWarning.h"
#include "app/PermissionsModel.h"
#include "app/Preferences.h"
#include "onboarding/OnboardingCard.h"
#include "onboarding/PermissionRow.h"
#include "platform/ui/Binding.h"
#include "platform/ui/QtString.h"

namespace quellmar::onboarding {

namespace {

// Why the embedded model is unavailable: the enabled languages' missing
// dictionaries (English's when none is enabled), by package.
std::optional<QString> dictionaryNote(const Preferences& preferences) {
  std::vector<CorrectionLanguage> languages = preferences.enabledLanguages();
  // With no language enabled English stands in, so the note can still name a missing dictionary
  // instead of being empty.
  if (languages.empty()) languages.push_back(CorrectionLanguage::english);
  QStringList warnings;
  for (const CorrectionLanguage language : languages)
    if (const auto warning = missingDictionaryWarning(language)) warnings.push_back(ui::toQString(*warning));
  // No warnings gives none rather than an empty string, since the row shows its note for any value
  // present, even an empty one.
  if (warnings.isEmpty()) return std::nullopt;
  return warnings.join(QLatin1Char(' '));
}

}  // namespace

PermissionsPage::PermissionsPage(PermissionsModel& permissions, const Preferences& preferences,
                                 asio::any_io_executor mainExecutor, const ServiceCheck& hasAccessibilityService,
                                 const platform::SessionCapabilities& session,
                                 std::optional<ShellExtensionOffer> shellExtension, QWidget* parent)
    : QWidget(parent),
      permissions_(permissions),
      preferences_(preferences),
      accessibility_(new PermissionRow),
      model_(new PermissionRow),
      overlayChoice_(session.choice(platform::Capability::overlay)),
      shellExtension_(std::move(shellExtension)) {
  auto* card = new OnboardingCard(this);
  card->addRow(accessibility_);
  card->addDivider();
  card->addRow(model_);
  // Elsewhere overlay_ stays null. showOverlay and installShellExtension use it unchecked, so they
  // may be reached only from this branch or from this row's button.
  if (session.type() == platform::SessionType::wayland) {
    overlay_ = new PermissionRow;
    card->addDivider();
    card->addRow(overlay_);
    overlay_->onAction = [this] { installShellExtension(); };
    // Filled directly, as no observed value feeds this row.
    showOverlay();
  }
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->addWidget(card);

  accessibility_->onAction = [this] { permissions_.requestAccessibility(); };
  // The handler ignores the value it is given and reads everything afresh, so one handler serves
  // all four sources and the order of their changes does not matter.
  const auto accessibilityChanged = [this](const auto&) { showAccessibility(); };
  ui::observe(accessibility_, permissions_.isAccessibilityTrusted(), accessibilityChanged);
  ui::observe(accessibility_, permissions_.isAwaitingAccessibility(), accessibilityChanged);
  ui::observe(accessibility_, permissions_.otherCopies(), accessibilityChanged);
  ui::observe(accessibility_, permissions_.hasAllowedAccessibility(), accessibilityChanged);
  const auto modelChanged = [this](const auto&) { showModel(); };
  ui::observe(model_, permissions_.modelAvailability(), modelChanged);
  ui::observe(model_, preferences_.languageSettings(), modelChanged);

  // Without a check hasService_ stays unset, and stepLeft then never claims that the service is
  // missing.
  if (!hasAccessibilityService) return;
  // The coroutine takes the page and the check as parameters, which are kept in its own frame.
  // Captures would belong to this local lambda and be gone once the constructor returns, while the
  // coroutine may still be suspended.
  auto asking = [](QPointer<PermissionsPage> page, ServiceCheck check) -> asio::awaitable<void> {
    const bool has = co_await check();
    // The page may have been destroyed during the wait, so the pointer is tested before anything
    // is written through it.
    if (!page) co_return;
    page->hasService_ = has;
    page->showAccessibility();
  };
  serviceCheck_ = platform::spawn(mainExecutor, asking(QPointer(this), hasAccessibilityService));
}

PermissionsPage::~PermissionsPage() {
  if (serviceCheck_) serviceCheck_->cancel();
}

std::optional<QString> PermissionsPage::stepLeft() const {
  // The order matters: a trusted app has no step left, a missing service comes before the desktop
  // switch, and the switch is named only once the user has allowed access.
  if (permissions_.isAccessibilityTrusted().get()) return std::nullopt;
  // An unanswered check does not equal false, so this step is named only after a definite no.
  if (hasService_ == false)
    return QStringLiteral(
        "Your desktop's accessibility service is not running. Install at-spi2-core, then log out and back in.");
  if (permissions_.hasAllowedAccessibility().get())
    return QStringLiteral("Switch on assistive technologies in your desktop's accessibility settings, then come back.");
  return std::nullopt;
}

void PermissionsPage::showAccessibility() {
  const bool waiting = permissions_.isAwaitingAccessibility().get();
  auto note = stepLeft();
  // Other copies are mentioned only when no step is left to name, as the row has room for a single
  // note.
  if (!note)
    if (const auto copies = permissions_.otherCopiesMessage()) note = ui::toQString(*copies);
  // An action title is passed even when access is granted; the row itself hides the button then.
  accessibility_->setState({
      .symbol = "accessibility",
      .title = QStringLiteral("Accessibility"),
      .rationale = QStringLiteral(
          "Lets Quellmar read the text in the field you are typing in, and write the corrections back."),
      .isSatisfied = permissions_.isAccessibilityTrusted().get(),
      .isWaiting = waiting,
      .actionTitle = waiting ? QStringLiteral("Open Consent Dialog…") : QStringLiteral("Allow…"),
      .note = note,
  });
}

void PermissionsPage::showModel() {
  const bool available = permissions_.modelAvailability().get().isAvailable();
  // No action title is given, so this row gets no button, and without isPermission it reads
  // "Ready" or "Not ready".
  model_->setState({
      .symbol = "sparkles",
      .title = QStringLiteral("On-device model"),
      .rationale = ui::toQString(permissions_.modelAvailabilityText()),
      .isSatisfied = available,
      .note = available ? std::nullopt : dictionaryNote(preferences_),
      .isPermission = false,
  });
}

void PermissionsPage::showOverlay() {
  using State = ShellExtensionOffer::State;
  PermissionRowState state{
      .symbol = "rectangle.dashed",
      .title = QStringLiteral("Overlay"),
      .rationale = ui::toQString(overlayChoice_.description),
      .isSatisfied = overlayChoice_.adapter.has_value(),
      .isPermission = false,
  };
  // Without an offer the row keeps the overlay choice's own description and has neither button nor
  // note.
  if (!state.isSatisfied && shellExtension_) {
    state.rationale = QStringLiteral(
        "Quellmar for GNOME Shell draws the overlay over the field and holds the cancel key while Quellmar "
        "corrects. It is installed for you alone.");
    // The two states an install can change get a button; the other two get a note telling the user
    // what to do or expect next.
    switch (shellExtension_->state()) {
      case State::notInstalled: state.actionTitle = QStringLiteral("Install Quellmar for GNOME Shell"); break;
      case State::outdated: state.actionTitle = QStringLiteral("Update Quellmar for GNOME Shell"); break;
      case State::waitingForLogin:
        state.note = QStringLiteral(
            "Installed. GNOME Shell loads it when you next log in; until then corrections run without the overlay.");
        break;
      // The overlay choice was taken when the page was made, so even a running extension leaves
      // this row unsatisfied until the app is opened again.
      case State::running:
        state.note = QStringLiteral("Installed and running. Quit Quellmar and open it again to use it.");
        break;
    }
    // Comes after the switch so that a failure replaces whatever note the state gave; a button set
    // there stays, and the user can try again.
    if (installFailure_) state.note = installFailure_;
  }
  overlay_->setState(state);
}

void PermissionsPage::installShellExtension() {
  if (!shellExtension_) return;
  const auto installed = shellExtension_->install();
  // A success clears the message of an earlier failure.
  installFailure_ = installed ? std::nullopt
                              : std::optional(QStringLiteral("Quellmar for GNOME Shell could not be installed: ") +
                                              QString::fromStdString(installed.error()));
  // Asks the extension for its state again, so the button or note follows the outcome at once.
  showOverlay();
}

}  // namespace quellmar::onboarding
