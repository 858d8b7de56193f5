/*
 * Makes two rows for shortcuts that the desktop itself runs: one adds the shortcut to GNOME or
 * removes it, the other shows a configuration line and checks that it works. Their notes follow
 * observed values. A check starts with a click, which begins a catch and a timer, and ends with
 * the press, the timeout or the row's destruction, each cancelling the one subscription the
 * closures share.
 */
#include "onboarding/DesktopBindingRows.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <memory>

#include "app/Preferences.h"
#include "onboarding/TriggerRow.h"
#include "platform/input/DesktopKeyNames.h"
#include "platform/input/DesktopShortcutSetting.h"
#include "platform/ui/Binding.h"

namespace quellmar::onboarding {
namespace {

using namespace std::chrono_literals;

// How long a check waits for the shortcut.
constexpr auto checkLimit = 20s;

QLabel* plainTitle(const QString& text) {
  auto* title = new QLabel(text);
  title->setTextFormat(Qt::PlainText);
  return title;
}

// The hot key is read anew on each call. When no line can be made for it the result is empty, and
// the caller's text ends after its introduction.
QString bindingLine(const Preferences& preferences, const platform::KeyboardMap& layout, std::string_view command) {
  const auto shortcut = preferences.hotKey().get();
  const auto line = platform::swayCorrectionBinding(layout, shortcut.keyCode, shortcut.modifiers, command);
  return line ? QString::fromStdString(*line) : QString();
}

}  // namespace

// `shortcut` is held by reference in the click handler, so it must outlive the row.
TriggerRow* makeDesktopShortcutRow(platform::DesktopShortcutSetting& shortcut) {
  auto* button = new QPushButton;
  auto* row = new TriggerRow(plainTitle(QStringLiteral("GNOME keyboard shortcut")), button);
  row->setKeys(KeycapSymbol{"gearshape"});
  ui::observe(button, shortcut.isAdded(), [row, button](const bool& added) {
    button->setText(added ? QStringLiteral("Remove") : QStringLiteral("Add to GNOME"));
    row->setNote(added ? QStringLiteral("The shortcut is in GNOME\u2019s keyboard settings as \u201cQuellmar: correct the "
                                        "text field\u201d. It goes when Quellmar no longer starts at login.")
                       : QStringLiteral("GNOME runs the shortcut for Quellmar once it is in GNOME\u2019s keyboard "
                                        "settings. Quellmar adds it there only when you ask."));
  });
  QObject::connect(button, &QPushButton::clicked, row, [&shortcut, row] {
    const auto changed = shortcut.isAdded().get() ? shortcut.remove() : shortcut.add();
    // Only a failure is written here. After a success the observer above rewrites button and note
    // once isAdded() changes.
    if (!changed) row->setNote(QString::fromStdString(changed.error()));
  });
  return row;
}

// `preferences` and `layout` must outlive the row, because the instructions are put together from
// them at each call.
TriggerRow* makeBindingLineRow(Preferences& preferences, const platform::KeyboardMap& layout,
                               CommandTriggerCatcher catchCommandTriggers, std::string command) {
  auto* check = new QPushButton(QStringLiteral("Check"));
  auto* row = new TriggerRow(plainTitle(QStringLiteral("Bind it in your compositor")), check);
  row->setKeys(KeycapSymbol{"gearshape"});
  // Lets the user select the line with the mouse and copy it.
  row->note()->setTextInteractionFlags(Qt::TextSelectableByMouse);
  const auto instructions = [&preferences, &layout, command = std::move(command)] {
    return QStringLiteral("Add this line to the compositor\u2019s configuration and reload it:\n") +
           bindingLine(preferences, layout, command);
  };
  ui::observe(row, preferences.hotKey(), [row, instructions](const Shortcut&) { row->setNote(instructions()); });

  // While a check waits, a press of the shortcut is caught, not corrected.
  auto waiting = std::make_shared<platform::Subscription>();
  auto* limit = new QTimer(row);
  limit->setSingleShot(true);
  limit->setInterval(checkLimit);
  QObject::connect(limit, &QTimer::timeout, row, [row, check, waiting, instructions] {
    // Cancelled first, so a press after the 20 seconds is no longer caught.
    waiting->cancel();
    check->setEnabled(true);
    row->setNote(instructions() + QStringLiteral("\nNothing came from the shortcut. Check the line, reload the "
                                                 "configuration and check again."));
  });
  QObject::connect(check, &QPushButton::clicked, row, [row, check, limit, waiting, instructions, catchCommandTriggers] {
    // With the button off, no second click can replace the subscription in `waiting`.
    check->setEnabled(false);
    row->setNote(instructions() + QStringLiteral("\nPress the shortcut now."));
    *waiting = catchCommandTriggers([row, check, limit, waiting, instructions] {
      // Stopped so that the timeout cannot overwrite the good result later.
      limit->stop();
      check->setEnabled(true);
      row->setNote(instructions() + QStringLiteral("\nThe shortcut reached Quellmar."));
      // Last: ending the catch may end this closure.
      waiting->cancel();
    });
    limit->start();
  });
  // A check still waiting ends with the row.
  QObject::connect(row, &QObject::destroyed, [waiting] { waiting->cancel(); });
  return row;
}

}  // namespace quellmar::onboarding
