/*
 * Shows a bound shortcut on a button and, while recording, takes key presses through the shared
 * ShortcutListener. startRecording() takes the listener over from whichever recorder held it,
 * handleKey() stores an accepted key through the binding, and stopRecording() or hiding gives the
 * listener back. token_ identifies this recorder there, so a release that comes after another
 * recorder took over does nothing. refresh() derives the button, hint and reset from isRecording_
 * and the binding, so it has to follow each change of either.
 */
#include "desktop/ui/ShortcutRecorder.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

#include "desktop/KeyNames.h"
#include "desktop/ui/ShortcutListener.h"
#include "platform/input/KeyboardMap.h"
#include "platform/input/ModifierBits.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Colors.h"
#include "platform/ui/TextStyle.h"

namespace quellmar {
namespace {

constexpr std::uint32_t escapeKeyCode = 53;

// Keys that only change modifier or lock state: flags changes, not presses.
bool isModifierKey(int key) {
  switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
      return true;
    default:
      return false;
  }
}

// The button's least width, and the room either side of its text.
constexpr int minimumButtonWidth = 110;
// Counted twice in refresh(): text 100 wide asks for 124, while text 80 wide would ask for 104 and
// gets the minimum of 110.
constexpr int textPadding = 12;

}  // namespace

// A flag without a line here sets no bit, so a keypad key pressed alone gives 0 and counts as
// unmodified in handleKey().
std::uint32_t carbonModifiers(Qt::KeyboardModifiers modifiers) {
  namespace CarbonModifier = platform::CarbonModifier;
  std::uint32_t bits = 0;
  if (modifiers & Qt::ControlModifier) bits |= CarbonModifier::control;
  if (modifiers & Qt::AltModifier) bits |= CarbonModifier::option;
  if (modifiers & Qt::ShiftModifier) bits |= CarbonModifier::shift;
  if (modifiers & Qt::MetaModifier) bits |= CarbonModifier::command;
  return bits;
}

ShortcutRecorder::ShortcutRecorder(Binding shortcut, AllowUnmodifiedKeys allowsUnmodifiedKeys, Shortcut fallback,
                                   const platform::KeyboardMap* layout, QWidget* parent)
    : QWidget(parent),
      shortcut_(std::move(shortcut)),
      allowsUnmodifiedKeys_(allowsUnmodifiedKeys == AllowUnmodifiedKeys::yes),
      fallback_(fallback),
      layout_(layout),
      button_(new QPushButton(this)),
      hint_(new QLabel(this)),
      reset_(new QPushButton(tr("Reset"), this)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  button_->setCheckable(false);
  // Dimmed in whatever palette the window it lands in has.
  ui::setTextStyle(hint_, ui::TextStyle::callout, ui::ColorRole::secondary);
  hint_->setText(allowsUnmodifiedKeys_ ? tr("click again to cancel") : tr("Esc to cancel"));
  row->addWidget(button_);
  row->addWidget(hint_);
  row->addWidget(reset_);
  row->addStretch();
  connect(button_, &QPushButton::clicked, this, [this] { toggleRecording(); });
  connect(reset_, &QPushButton::clicked, this, [this] {
    shortcut_.set(fallback_);
    refresh();
  });
  // The stored key code is positional, so the name shown for it can change with the layout.
  if (layout_) layoutWatch_ = layout_->observeLayoutChanges([this] { refresh(); });
  refresh();
}

// The listener's callbacks capture this recorder, so they must be dropped before it goes.
ShortcutRecorder::~ShortcutRecorder() { ShortcutListener::shared().release(token_); }

void ShortcutRecorder::refresh() {
  button_->setText(isRecording_ ? tr("Press keys…")
                                : QString::fromStdString(shortcutDisplayString(shortcut_.get(), layout_)));
  // The style's own margin leaves a long shortcut touching the border.
  button_->setMinimumWidth(
      std::max(minimumButtonWidth, button_->fontMetrics().horizontalAdvance(button_->text()) + 2 * textPadding));
  QPalette palette = button_->palette();
  if (isRecording_) {
    palette.setColor(QPalette::Button, ui::color(ui::ColorRole::accent));
    palette.setColor(QPalette::ButtonText, palette.color(QPalette::HighlightedText));
  } else {
    // A default palette overrides nothing, so the button inherits its colours again.
    palette = QPalette();
  }
  button_->setPalette(palette);
  hint_->setVisible(isRecording_);
  reset_->setVisible(!isRecording_ && !(shortcut_.get() == fallback_));
}

void ShortcutRecorder::toggleRecording() {
  if (isRecording_) {
    stopRecording();
  } else {
    startRecording();
  }
}

void ShortcutRecorder::startRecording() {
  if (isRecording_) return;
  isRecording_ = true;
  auto& listener = ShortcutListener::shared();
  // A copy, since stop() clears the stored callback. It runs only after stop(), so the previous
  // recorder resets its own state while nobody owns the listener, and before own() installs the
  // new callbacks.
  const auto previous = listener.onCancel();
  listener.stop();
  if (previous) previous();
  listener.own(
      token_, [this](const QKeyEvent& event) { handleKey(event); },
      [this] {
        isRecording_ = false;
        refresh();
      });
  refresh();
}

void ShortcutRecorder::stopRecording() {
  isRecording_ = false;
  ShortcutListener::shared().release(token_);
  refresh();
}

void ShortcutRecorder::handleKey(const QKeyEvent& event) {
  // Recording goes on here, so that holding Shift or Control on the way to the full shortcut does
  // not end it.
  if (isModifierKey(event.key())) return;
  // The stored form is positional: the X keycode, mapped to its virtual key code.
  const auto keyCode = layout_ ? layout_->virtualKeyCode(event.nativeScanCode()) : std::nullopt;
  // Without a layout, or for a key it cannot map, nothing is stored and recording continues.
  if (!keyCode) return;
  // Tested before the modifiers, so Ctrl+Escape cancels too. Where unmodified keys are allowed
  // Escape is recorded like any other key, and a click on the button cancels.
  if (*keyCode == escapeKeyCode && !allowsUnmodifiedKeys_) {
    stopRecording();
    return;
  }
  const std::uint32_t modifiers = carbonModifiers(event.modifiers());
  // Any one modifier is enough, Shift included.
  if (modifiers == 0 && !allowsUnmodifiedKeys_) return;
  // Stored first, so that the refresh in stopRecording() already shows the new shortcut.
  shortcut_.set({*keyCode, modifiers});
  stopRecording();
}

void ShortcutRecorder::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (!isRecording_) return;
  // A hidden recorder would otherwise go on swallowing the application's key presses.
  isRecording_ = false;
  ShortcutListener::shared().release(token_);
  refresh();
}

}  // namespace quellmar
