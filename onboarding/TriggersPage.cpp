/*
 * Builds one card of rows that show and edit the preferences directly; there is no apply step. The
 * constructor asks the session what the desktop serves and hands each answer to the method making
 * the row, where it both greys the controls and words the note. Observers tied to the widgets then
 * keep keys, notes and enabled states in step with the preferences. The binding and desktop rows
 * can be null, and get a divider only when they exist.
 */
#include "onboarding/TriggersPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/DesktopNotes.h"
#include "app/Preferences.h"
#include "desktop/ui/ShortcutRecorder.h"
#include "desktop/ui/TapModifierChoices.h"
#include "onboarding/OnboardingCard.h"
#include "onboarding/TriggerRow.h"
#include "platform/ui/Binding.h"
#include "platform/ui/QtString.h"

namespace quellmar::onboarding {

namespace {

// A key cap holds the key's short name ("Ctrl").
QString keyLabel(TapModifier modifier) { return ui::toQString(displaySymbol(modifier)); }

QString doubleTapNote(TapModifier modifier) {
  return modifier == TapModifier::shift
             ? QStringLiteral("You press Shift for every capital letter, so this fires by accident more often than the "
                              "others.")
             : QStringLiteral("Tap it twice, quickly, with no other key or click in between.");
}

// A trigger row's note in a Wayland session: how the desktop serves it
// after the row's own note, or why it cannot in its place.
QString withDesktopNote(const QString& own, const std::optional<TriggerNote>& desktop) {
  return ui::toQString(triggerRowNote(ui::toU16String(own), desktop));
}

// A wlroots compositor that lets no application bind the shortcut: the
// user adds the line to its configuration.
bool bindsInCompositorConfiguration(const platform::SessionCapabilities& session, const platform::KeyboardMap* layout,
                                    const DesktopBinding& binding) {
  // The first two conditions pick the desktop and the lack of a shortcut service; the last two ask
  // for what the row needs to work. `makeBindingRow` dereferences `layout` on the strength of this
  // check, so the test for null has to stay.
  const bool wlroots = session.desktop() == platform::SessionDesktop::sway ||
                       session.desktop() == platform::SessionDesktop::otherWayland;
  return wlroots && !session.serves(platform::Capability::globalShortcut) && layout && binding.catchCommandTriggers;
}

}  // namespace

// The preferences are kept by reference and used by the callbacks later on, so they must outlive
// the page. The session is only read during construction: what it serves is settled once, and the
// page does not follow a later change.
TriggersPage::TriggersPage(Preferences& preferences, const platform::KeyboardMap* layout,
                           const platform::SessionCapabilities& session, DesktopBinding binding, QWidget* parent)
    : QWidget(parent), preferences_(preferences) {
  auto* card = new OnboardingCard(this);
  doubleTapRow_ = makeDoubleTapRow(waylandTriggerNote(session, platform::Capability::doubleTap));
  // A shortcut the user binds in the compositor's configuration is still
  // recorded here: the line shows it.
  const bool bindsInConfiguration = bindsInCompositorConfiguration(session, layout, binding);
  hotKeyRow_ = makeHotKeyRow(layout, waylandTriggerNote(session, platform::Capability::globalShortcut),
                             bindsInConfiguration);
  undoRow_ = makeUndoRow();
  card->addRow(doubleTapRow_);
  card->addDivider();
  card->addRow(hotKeyRow_);
  // Made before the page's layout but added right under the shortcut's row, as the order of the
  // `addRow` calls is the order on the card.
  bindingRow_ = makeBindingRow(session, layout, std::move(binding));
  if (bindingRow_) {
    card->addDivider();
    card->addRow(bindingRow_);
  }
  card->addDivider();
  card->addRow(undoRow_);
  desktopRow_ = makeDesktopRow(session);
  if (desktopRow_) {
    card->addDivider();
    card->addRow(desktopRow_);
  }
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->addWidget(card);
}

TriggerRow* TriggersPage::makeDoubleTapRow(std::optional<TriggerNote> desktop) {
  // The box and the picker start without a parent. `TriggerRow` makes them its children, and so
  // they are deleted with the row.
  doubleTapBox_ = new QCheckBox(QStringLiteral("Double-tap"));
  ui::bindToggle(doubleTapBox_, preferences_.isDoubleTapEnabled(),
                 [this](bool on) { preferences_.setDoubleTapEnabled(on); });
  // Depends on the desktop alone, not on the setting: a trigger switched off must still let the
  // user switch it on.
  doubleTapBox_->setEnabled(triggerServed(desktop));
  modifierPicker_ = new QComboBox;
  ui::bindChoice<TapModifier>(modifierPicker_, preferences_.doubleTapModifier(), tapModifierChoices(),
                              [this](const TapModifier& chosen) { preferences_.setDoubleTapModifier(chosen); });
  // The picker needs both: a trigger that is switched on and a desktop that serves it. A setting
  // left on from another session, with `served` false, gives true && false, so the picker stays
  // grey.
  ui::observe(modifierPicker_, preferences_.isDoubleTapEnabled(),
              [picker = modifierPicker_, served = triggerServed(desktop)](const bool& on) { picker->setEnabled(on && served); });
  auto* row = new TriggerRow(doubleTapBox_, modifierPicker_);
  // Keys and note both depend on the modifier, so one observer sets them together. The cap appears
  // twice because the key is tapped twice, and choosing Shift also swaps the note for the one
  // about accidental firing.
  ui::observe(row, preferences_.doubleTapModifier(), [row, desktop](const TapModifier& modifier) {
    row->setKeys(std::vector<Keycap>{{keyLabel(modifier)}, {keyLabel(modifier)}});
    row->setNote(withDesktopNote(doubleTapNote(modifier), desktop));
  });
  return row;
}

TriggerRow* TriggersPage::makeHotKeyRow(const platform::KeyboardMap* layout, std::optional<TriggerNote> desktop,
                                        bool recordsForConfiguration) {
  hotKeyBox_ = new QCheckBox(QStringLiteral("Keyboard shortcut"));
  ui::bindToggle(hotKeyBox_, preferences_.isHotKeyEnabled(), [this](bool on) { preferences_.setHotKeyEnabled(on); });
  hotKeyBox_->setEnabled(triggerServed(desktop));
  // The recorder works through these two functions: it reads the shortcut from the preferences and
  // writes a recorded one straight back.
  recorder_ = new ShortcutRecorder({[this] { return preferences_.hotKey().get(); },
                                    [this](const Shortcut& recorded) { preferences_.setHotKey(recorded); }},
                                   ShortcutRecorder::AllowUnmodifiedKeys::no, defaultHotKey, layout);
  // Recording stays possible where the shortcut is only written into a compositor's configuration.
  // With the setting on, `served` false and `recordsForConfiguration` true, (true && false) ||
  // true enables the recorder, although the check box beside it stays grey.
  ui::observe(recorder_, preferences_.isHotKeyEnabled(),
              [recorder = recorder_, served = triggerServed(desktop), recordsForConfiguration](const bool& on) {
    recorder->setEnabled((on && served) || recordsForConfiguration);
  });
  // The recorder is given a getter rather than the observable, so it has to be told when the
  // shortcut has changed, also when the change came from elsewhere.
  ui::observe(recorder_, preferences_.hotKey(), [recorder = recorder_](const Shortcut&) { recorder->refresh(); });
  auto* row = new TriggerRow(hotKeyBox_, recorder_);
  row->setKeys(KeycapSymbol{"keyboard"});
  row->setNote(withDesktopNote(QStringLiteral("One key combination, pressed once."), desktop));
  return row;
}

// Undo has no setting, so the row has a plain label for its title and no control.
TriggerRow* TriggersPage::makeUndoRow() {
  auto* title = new QLabel(QStringLiteral("Undo"));
  title->setTextFormat(Qt::PlainText);
  auto* row = new TriggerRow(title, nullptr);
  row->setKeys(KeycapSymbol{"arrow.uturn.backward"});
  row->setNote(QStringLiteral("Every correction can be undone, and each one is kept in History until you quit."));
  return row;
}

// At most one way to bind is offered. The GNOME row needs both the settings object and a session
// that serves shortcuts through that very adapter; failing that, the compositor's line is tried,
// and null means that there is nothing to bind by hand. `binding` is this method's own copy, so
// its parts can be moved on into the row.
TriggerRow* TriggersPage::makeBindingRow(const platform::SessionCapabilities& session,
                                         const platform::KeyboardMap* layout, DesktopBinding binding) {
  if (binding.shortcut && session.serves(platform::Capability::globalShortcut,
                                         platform::CapabilityAdapter::gnomeCustomShortcut))
    return makeDesktopShortcutRow(*binding.shortcut);
  if (bindsInCompositorConfiguration(session, layout, binding))
    return makeBindingLineRow(preferences_, *layout, std::move(binding.catchCommandTriggers),
                              std::move(binding.correctionCommand));
  return nullptr;
}

TriggerRow* TriggersPage::makeDesktopRow(const platform::SessionCapabilities& session) {
  // Double-tap and the shortcut are left out here because their own rows already carry the
  // desktop's note. Only what is missing is asked for, so a desktop that serves all three yields
  // no notes and no row.
  const auto notes =
      desktopNotes(session, {platform::Capability::cancelKey, platform::Capability::overlay,
                             platform::Capability::syntheticPaste},
                   DesktopNotesTell::missingOnly);
  if (notes.empty()) return nullptr;
  auto* title = new QLabel(QStringLiteral("On ") + ui::toQString(session.desktopName()));
  title->setTextFormat(Qt::PlainText);
  auto* row = new TriggerRow(title, nullptr);
  row->setKeys(KeycapSymbol{"info.circle"});
  // Several notes become one paragraph, since a row has a single note label.
  QStringList texts;
  for (const auto& note : notes) texts << ui::toQString(note.text);
  row->setNote(texts.join(QStringLiteral(" ")));
  return row;
}

}  // namespace quellmar::onboarding
