/*
 * Turns a text style into a size and weight on a 13-point scale and applies both to the
 * application's current font, keeping its family.
 */
#include "platform/ui/TextStyle.h"

#include <QApplication>

namespace quellmar::ui {

namespace {

constexpr qreal bodyPoints = 13;

struct StyleMetrics {
  qreal points;
  QFont::Weight weight;
};

constexpr StyleMetrics metrics(TextStyle style) {
  switch (style) {
    case TextStyle::largeTitle: return {26, QFont::Normal};
    case TextStyle::title3: return {15, QFont::Normal};
    case TextStyle::headline: return {13, QFont::DemiBold};
    case TextStyle::body: return {13, QFont::Normal};
    case TextStyle::callout: return {12, QFont::Normal};
    case TextStyle::subheadline: return {11, QFont::Normal};
    case TextStyle::caption: return {10, QFont::Normal};
  }
  return {bodyPoints, QFont::Normal};
}

}  // namespace

QFont systemFont(qreal points, QFont::Weight weight) {
  QFont font = QApplication::font();
  // With a 10-point desktop font, largeTitle has the ratio 26 / 13 = 2 and comes out at 20 points.
  // Qt reports -1 points for a font set in pixels.
  const qreal ratio = points / bodyPoints;
  // A desktop font may be given in pixels rather than points.
  if (font.pointSizeF() > 0)
    font.setPointSizeF(font.pointSizeF() * ratio);
  else
    font.setPixelSize(qMax(1, qRound(font.pixelSize() * ratio)));
  // The weight is replaced, so a bold desktop font does not make body text bold.
  font.setWeight(weight);
  return font;
}

QFont font(TextStyle style) {
  const StyleMetrics m = metrics(style);
  return systemFont(m.points, m.weight);
}

}  // namespace quellmar::ui
