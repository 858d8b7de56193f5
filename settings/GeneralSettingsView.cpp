/*
 * Builds the general settings: login and updates, the two triggers, the cancel key, and what the
 * current desktop session can do. Controls write to Preferences, and observers on the same values
 * bring notes and enabled states up to date, so a change made elsewhere shows here too. The
 * session decides which controls can be used at all, while the preferences decide the rest. Both
 * shortcut rows go through recorder(), which keeps the hot key and the cancel key from being set
 * to the same combination.
 */
#include "settings/GeneralSettingsView.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/DesktopNotes.h"
#include "app/Preferences.h"
#include "app/UpdateController.h"
#include "desktop/KeyNames.h"
#include "desktop/ui/ShortcutRecorder.h"
#include "desktop/ui/TapModifierChoices.h"
#include "platform/ui/Binding.h"
#include "platform/ui/QtString.h"
#include "settings/SettingsLine.h"
#include "settings/SettingsNote.h"
#include "settings/SettingsSection.h"
#include "settings/SettingsSurface.h"
#include "settings/SettingsSwitch.h"

namespace quellmar::settings {

namespace {

// Given to the cancel key's recorder as its fallback, the part defaultHotKey plays for the
// keyboard shortcut.
constexpr Shortcut cancelKeyFallback{53, 0};

// Only the states that need explaining have a note; for plain on and off the empty result is
// passed on to the line.
std::optional<QString> launchAtLoginNote(LaunchAtLogin state) {
  switch (state) {
    case LaunchAtLogin::off:
    case LaunchAtLogin::on: return std::nullopt;
    case LaunchAtLogin::needsApproval:
      return QStringLiteral("Waiting for your desktop to allow Quellmar's entry in the autostart folder.");
    case LaunchAtLogin::unavailable:
      return QStringLiteral(
          "Quellmar could not find its own program file, so it cannot add itself to your autostart folder. Start "
          "the installed quellmar and try again.");
  }
  return std::nullopt;
}

QString doubleTapNote(TapModifier modifier) {
  if (modifier == TapModifier::shift)
    return QStringLiteral("You press Shift for every capital letter, so this fires by accident more often than the others.");
  return QStringLiteral("Tap ") + ui::toQString(displaySymbol(modifier)) +
         QStringLiteral(" twice, quickly, with no other key or click in between.");
}

// A row's note in a Wayland session: how the desktop serves it after the
// row's own, or why it cannot in its place.
QString withDesktopNote(const QString& own, const std::optional<TriggerNote>& desktop) {
  return ui::toQString(triggerRowNote(ui::toU16String(own), desktop));
}

// One key combination as its row shows it.
QString keys(const Shortcut& shortcut, const platform::KeyboardMap* layout) {
  return ui::toQString(shortcutDisplayString(shortcut, layout));
}

// The row's own note, or, after a refused recording, why it was refused (in red).
void showNote(SettingsLine* line, const QString& note, const std::optional<QString>& refusal = std::nullopt) {
  // Text and colour are set together on every call, so the next ordinary note also takes away the
  // red of an earlier refusal.
  line->setNote(refusal.value_or(note));
  line->note()->setRole(refusal ? ui::ColorRole::red : ui::ColorRole::secondary);
}

}  // namespace

GeneralSettingsView::GeneralSettingsView(Preferences& preferences, UpdateController* updates,
                                         const platform::KeyboardMap* layout,
                                         const platform::SessionCapabilities& session, QWidget* parent)
    : QWidget(parent), preferences_(preferences), updates_(updates), layout_(layout), session_(session) {
  auto* surface = new SettingsSurface(this);
  surface->addSection(appSection());
  surface->addSection(triggersSection());
  surface->addSection(stoppingSection());
  // desktopSection() gives null when there is nothing to tell, and the section is then left out
  // instead of shown empty.
  if (auto* desktop = desktopSection()) surface->addSection(desktop);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(surface);
}

QWidget* GeneralSettingsView::appSection() {
  auto* section = new SettingsSection(QStringLiteral("App"));
  launchLine_ = new SettingsLine(QStringLiteral("Open at login"));
  launchSwitch_ = new SettingsSwitch;
  launchLine_->addControl(launchSwitch_);
  section->addRow(launchLine_);
  ui::observe(launchSwitch_, preferences_.launchAtLogin(), [this](const LaunchAtLogin& state) {
    // Waiting for approval shows as on, because the user has asked for it; the note says what is
    // still missing. Unavailable shows as off, with its own note.
    launchSwitch_->setChecked(state == LaunchAtLogin::on || state == LaunchAtLogin::needsApproval);
    launchLine_->setNote(launchAtLoginNote(state));
  });
  // The switch then shows what the login item really is.
  connect(launchSwitch_, &SettingsSwitch::clicked, this, [this](bool on) {
    preferences_.setLaunchAtLogin(on);
    // The request may not take effect, so the state is read back instead of trusting the click. If
    // it is still unavailable after turning on, the switch goes back to off. The blocker keeps
    // this correction from sending signals of its own.
    const LaunchAtLogin state = preferences_.launchAtLogin().get();
    const QSignalBlocker quiet(launchSwitch_);
    launchSwitch_->setChecked(state == LaunchAtLogin::on || state == LaunchAtLogin::needsApproval);
  });
  // Without an update controller the row is not made, so no control is left pointing at nothing.
  if (updates_) {
    auto* line = new SettingsLine(QStringLiteral("Automatically check for updates"));
    auto* checks = new SettingsSwitch;
    ui::bindToggle(checks, updates_->checksAutomatically(), [this](bool on) { updates_->setChecksAutomatically(on); });
    line->addControl(checks);
    section->addRow(line);
  }
  return section;
}

QWidget* GeneralSettingsView::triggersSection() {
  auto* section = new SettingsSection(QStringLiteral("Triggers"));

  doubleTapLine_ = new SettingsLine(QStringLiteral("Double-tap"));
  auto* modifier = new QComboBox;
  ui::bindChoice<TapModifier>(modifier, preferences_.doubleTapModifier(), tapModifierChoices(),
                              [this](const TapModifier& chosen) { preferences_.setDoubleTapModifier(chosen); });
  auto* doubleTap = new SettingsSwitch;
  ui::bindToggle(doubleTap, preferences_.isDoubleTapEnabled(),
                 [this](bool on) { preferences_.setDoubleTapEnabled(on); });
  doubleTapLine_->addControl(modifier);
  doubleTapLine_->addControl(doubleTap);
  // Worked out once, as the observers below capture the result by value. It both limits the
  // controls and adds to the row's note.
  const auto tapHere = waylandTriggerNote(session_, platform::Capability::doubleTap);
  doubleTap->setEnabled(triggerServed(tapHere));
  // The picker needs both conditions: the trigger switched on and served by the session. The
  // switch itself depends only on the session, or it could not be turned on again.
  ui::observe(modifier, preferences_.isDoubleTapEnabled(),
              [modifier, served = triggerServed(tapHere)](const bool& on) { modifier->setEnabled(on && served); });
  // The note names the modifier, so it is written again whenever another one is picked.
  ui::observe(doubleTapLine_, preferences_.doubleTapModifier(), [this, tapHere](const TapModifier& now) {
    doubleTapLine_->setNote(withDesktopNote(doubleTapNote(now), tapHere));
  });
  section->addRow(doubleTapLine_);

  hotKeyLine_ = new SettingsLine(QStringLiteral("Keyboard shortcut"));
  // The order of these values matters: the second is the shortcut this row shows, the fourth the
  // one it must not equal. The cancel key's row passes the same two the other way round, so the
  // check holds from both sides.
  hotKeyRecorder_ = recorder({hotKeyLine_, preferences_.hotKey(), [this](Shortcut chosen) { preferences_.setHotKey(chosen); },
                              preferences_.cancelKey(),
                              [this](const QString& keys) { return QStringLiteral("Press ") + keys + "."; },
                              QStringLiteral(" is the cancel key, so it cannot also start a correction."),
                              ShortcutRecorder::AllowUnmodifiedKeys::no, defaultHotKey,
                              platform::Capability::globalShortcut});
  auto* hotKey = new SettingsSwitch;
  ui::bindToggle(hotKey, preferences_.isHotKeyEnabled(), [this](bool on) { preferences_.setHotKeyEnabled(on); });
  hotKeyLine_->addControl(hotKey);
  const bool served = session_.serves(platform::Capability::globalShortcut);
  hotKey->setEnabled(served);
  ui::observe(hotKeyRecorder_, preferences_.isHotKeyEnabled(),
              [this, served](const bool& on) { hotKeyRecorder_->setEnabled(on && served); });
  section->addRow(hotKeyLine_);
  return section;
}

QWidget* GeneralSettingsView::stoppingSection() {
  auto* section = new SettingsSection(QStringLiteral("Stopping"));
  cancelKeyLine_ = new SettingsLine(QStringLiteral("Cancel key"));
  cancelKeyRecorder_ = recorder(
      {cancelKeyLine_, preferences_.cancelKey(), [this](Shortcut chosen) { preferences_.setCancelKey(chosen); },
       preferences_.hotKey(),
       [](const QString& keys) {
         return QStringLiteral("Press ") + keys +
                QStringLiteral(" to cancel a running correction. Claimed only while a correction is running, so a bare "
                               "key is safe here.");
       },
       QStringLiteral(" is the keyboard shortcut, so it cannot also cancel."), ShortcutRecorder::AllowUnmodifiedKeys::yes,
       cancelKeyFallback, platform::Capability::cancelKey});
  // Set once and not observed, since the cancel key has no switch that could turn it off.
  cancelKeyRecorder_->setEnabled(session_.serves(platform::Capability::cancelKey));
  section->addRow(cancelKeyLine_);
  return section;
}

QWidget* GeneralSettingsView::desktopSection() {
  const auto notes = desktopNotes(session_, {platform::Capability::overlay, platform::Capability::syntheticPaste},
                                  DesktopNotesTell::everything);
  if (notes.empty()) return nullptr;
  auto* section = new SettingsSection(QStringLiteral("This Desktop"));
  auto* session = new SettingsLine(QStringLiteral("Session"));
  auto* name = new QLabel(ui::toQString(session_.desktopName()));
  // Plain text, so a desktop name with angle brackets is shown as it is and not read as markup.
  name->setTextFormat(Qt::PlainText);
  session->addControl(name);
  section->addRow(session);
  for (const auto& note : notes) {
    auto* line = new SettingsLine(ui::toQString(note.title));
    line->setNote(ui::toQString(note.text));
    section->addRow(line);
    desktopLines_.push_back(line);
  }
  return section;
}

// Builds the recorder for one shortcut and ties it to its line: the recorder reads the stored
// value, offers a new one, and the line tells the outcome. The lambdas copy `recorded`, because
// the caller passes a temporary and they run long after this call returns.
ShortcutRecorder* GeneralSettingsView::recorder(const Recorded& recorded) {
  // Makes the text anew on each call from the value stored at that moment; only the desktop's part
  // is worked out once and kept.
  const auto note = [this, recorded, here = waylandTriggerNote(session_, recorded.capability)] {
    return withDesktopNote(recorded.note(keys(recorded.value.get(), layout_)), here);
  };
  auto* made = new ShortcutRecorder(
      {[recorded] { return recorded.value.get(); },
       [this, recorded, note](const Shortcut& chosen) {
         // A combination equal to the other shortcut is not stored. The line names it in red with
         // the reason, and the earlier value stays in force. The other value is read at this
         // moment, so a change to it since the row was built counts.
         if (chosen == recorded.other.get()) {
           showNote(recorded.line, note(), keys(chosen, layout_) + recorded.refusal);
           return;
         }
         // Stored before the note is made, because note() reads the value back. The note is shown
         // here as well as in the observer below, so an earlier refusal goes away without
         // depending on the observer being called, as when the same keys are recorded again.
         recorded.store(chosen);
         showNote(recorded.line, note());
       }},
      recorded.allowsUnmodifiedKeys, recorded.fallback, layout_);
  recorded.line->addControl(made, made->findChild<QPushButton*>());
  // Covers changes that did not come from this recorder: the note is renewed and the recorder told
  // to read its value again.
  ui::observe(recorded.line, recorded.value, [made, recorded, note](const Shortcut&) {
    showNote(recorded.line, note());
    made->refresh();
  });
  return made;
}

}  // namespace quellmar::settings
