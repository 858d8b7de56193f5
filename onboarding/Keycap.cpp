/*
 * Measures and paints key caps with a painter that the caller supplies. Keycap sizes itself from
 * its label in capFont, the font its paint draws with, so the text fits. KeycapSymbol has a fixed
 * size and repeats the colours of a tinted Keycap, so the two have to be changed together to stay
 * alike.
 */
#include "onboarding/Keycap.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

#include "onboarding/OnboardingLook.h"
#include "platform/ui/RoundedShape.h"
#include "platform/ui/Symbol.h"
#include "platform/ui/TextStyle.h"

namespace quellmar::onboarding {

namespace {

constexpr qreal cornerRadius = 5;
constexpr qreal minimumTextWidth = 15;
constexpr qreal minimumHeight = 20;
constexpr qreal sidePadding = 5;

QFont capFont() { return ui::systemFont(12, QFont::Medium); }

}  // namespace

// A label 8 wide is raised to 15 and gives a cap 25 wide; one 30 wide gives 40.
QSizeF Keycap::size() const {
  const QFontMetricsF metrics(capFont());
  return {std::max(minimumTextWidth, metrics.horizontalAdvance(label)) + 2 * sidePadding,
          std::max(minimumHeight, metrics.height())};
}

void Keycap::paint(QPainter& painter, QPointF origin, const QPalette& palette) const {
  const QColor accent = palette.color(QPalette::Highlight);
  const QRectF cap(origin, size());
  ui::paintRoundedShape(painter, cap, cornerRadius, isTinted ? faded(accent, 0.16) : ink(palette, 0.07),
                        ink(palette, isTinted ? 0.18 : 0.14));
  // The painter is the caller's, so its font and pen are put back after the label.
  painter.save();
  painter.setFont(capFont());
  painter.setPen(isTinted ? accent : palette.color(QPalette::WindowText));
  painter.drawText(cap, Qt::AlignCenter, label);
  painter.restore();
}

void KeycapSymbol::paint(QPainter& painter, QPointF origin, const QPalette& palette) const {
  const QColor accent = palette.color(QPalette::Highlight);
  const QRectF cap(origin, size);
  ui::paintRoundedShape(painter, cap, cornerRadius, faded(accent, 0.16), ink(palette, 0.18));
  const qreal side = symbolSide(11);
  const QRectF mark(cap.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
  ui::paintSymbol(painter, mark, symbol, accent);
}

}  // namespace quellmar::onboarding
