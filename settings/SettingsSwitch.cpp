/*
 * Draws an on/off switch entirely from the state QAbstractButton keeps: checked, down, enabled and
 * focused. It stores nothing itself, so each paint works the colours and the knob's place out
 * afresh.
 */
#include "settings/SettingsSwitch.h"

#include <QPainter>
#include <QPainterPath>

#include "platform/ui/Colors.h"
#include "platform/ui/FocusFrame.h"

namespace quellmar::settings {

namespace {

// The small switch: a 32 × 18 track, with room around it for the focus frame.
constexpr QSize trackSize{32, 18};
// Widens the hint on each side: 32 × 18 becomes 36 × 22, and the track is centred in that.
constexpr int focusRoom = 2;

}  // namespace

SettingsSwitch::SettingsSwitch(QWidget* parent) : QAbstractButton(parent) {
  setCheckable(true);
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
}

QSize SettingsSwitch::sizeHint() const { return trackSize + QSize(2 * focusRoom, 2 * focusRoom); }

// The margin around the track takes clicks too, not just the painted shape.
bool SettingsSwitch::hitButton(const QPoint& position) const { return rect().contains(position); }

void SettingsSwitch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF track(QPointF((width() - trackSize.width()) / 2.0, (height() - trackSize.height()) / 2.0), trackSize);
  const qreal radius = track.height() / 2;
  const QPalette& colors = palette();
  QColor fill = isChecked() ? ui::color(ui::ColorRole::accent, colors) : ui::color(ui::ColorRole::tertiary, colors);
  if (!isEnabled()) fill.setAlphaF(fill.alphaF() * 0.45f);
  if (isDown()) fill = fill.darker(115);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawRoundedRect(track, radius, radius);
  // The knob: white on either side, with a faint edge so it shows on a light track.
  const qreal inset = 2;
  const qreal knob = track.height() - 2 * inset;
  // In a 36-wide widget the track runs from 2 to 34 and the knob is 18 - 4 = 14 across, so its
  // left edge is at 4 when off and at 34 - 2 - 14 = 18 when on.
  const qreal x = isChecked() ? track.right() - inset - knob : track.left() + inset;
  QColor knobColor(Qt::white);
  if (!isEnabled()) knobColor = ui::isDark(colors) ? QColor(150, 150, 150) : QColor(245, 245, 245);
  painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
  painter.setBrush(knobColor);
  painter.drawEllipse(QRectF(x, track.top() + inset, knob, knob));
  if (hasFocus()) ui::paintFocusFrame(painter, this, rect());
}

}  // namespace quellmar::settings
