/*
 * Draws the tray icon's pictures and picks their colour. panelColor samples the screen around the
 * icon, tintOn turns that sample into a readable tint, and symbol draws the glyph in it. badged
 * and withProgressRing then each return a new picture with a mark added. Sizes are in
 * device-independent pixels, so each new image gets its device pixel ratio before it is painted
 * on.
 */
#include "app/ui/StatusIcon.h"

#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <map>
#include <vector>

#include "platform/ui/Colors.h"
#include "platform/ui/Symbol.h"

namespace quellmar::status_icon {

namespace {

// A symbol this far from its panel reads at tray sizes (WCAG's large-text level).
constexpr qreal legibleContrast = 3;

}  // namespace

std::optional<QColor> panelColor(QScreen& screen, const QRect& area) {
  if (!area.isValid() || area.isEmpty()) return std::nullopt;
  // The panel shows around the icon and in its corners, which no symbol covers.
  const QRect around = area.adjusted(-1, -1, 1, 1).translated(-screen.geometry().topLeft()) &
                       QRect(QPoint(0, 0), screen.geometry().size());
  // The grab takes screen-relative coordinates, hence the shift by the screen's origin. It reaches
  // one pixel past the icon on each side, clipped to the screen: a 22 × 22 icon gives 24 × 24 at a
  // ratio of 1.
  const QImage shot = screen.grabWindow(0, around.x(), around.y(), around.width(), around.height()).toImage();
  // A screen that cannot be read gives a null image of width 0, which ends here too.
  if (shot.width() < 3 || shot.height() < 3) return std::nullopt;
  std::vector<QColor> edge;
  for (int x = 0; x < shot.width(); ++x) {
    edge.push_back(shot.pixelColor(x, 0));
    edge.push_back(shot.pixelColor(x, shot.height() - 1));
  }
  // Starts at 1 and stops one short, as the rows above already took the corners. A 24 × 24 shot
  // gives 48 + 44 = 92 samples, and the median is the one at index 46.
  for (int y = 1; y < shot.height() - 1; ++y) {
    edge.push_back(shot.pixelColor(0, y));
    edge.push_back(shot.pixelColor(shot.width() - 1, y));
  }
  // The median by lightness: a neighbour's icon or a border does not move it.
  const auto middle = edge.begin() + static_cast<std::ptrdiff_t>(edge.size() / 2);
  // Puts only the middle element in its sorted place, which is all that is read, and costs less
  // than a full sort.
  std::nth_element(edge.begin(), middle, edge.end(),
                   [](const QColor& a, const QColor& b) { return a.lightnessF() < b.lightnessF(); });
  return *middle;
}

QColor tintOn(const std::optional<QColor>& panel, const QPalette& palette) {
  const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
  if (!panel) return text;
  const QColor window = palette.color(QPalette::Active, QPalette::Window);
  // A tie goes to the text colour.
  const QColor best = ui::contrastRatio(text, *panel) >= ui::contrastRatio(window, *panel) ? text : window;
  if (ui::contrastRatio(best, *panel) >= legibleContrast) return best;
  const QColor black(Qt::black), white(Qt::white);
  return ui::contrastRatio(black, *panel) >= ui::contrastRatio(white, *panel) ? black : white;
}

QColor accentColor() { return QColor(0xF2, 0x71, 0x1C); }

QImage symbol(std::string_view name, QSize size, qreal devicePixelRatio, const QColor& tint) {
  return ui::symbolPixmap(name, tint, QSizeF(size), devicePixelRatio).toImage();
}

QImage badged(const QImage& image, const QColor& label) {
  if (image.isNull()) return image;
  QImage result(image.size(), QImage::Format_ARGB32_Premultiplied);
  result.setDevicePixelRatio(image.devicePixelRatio());
  result.fill(Qt::transparent);
  const QSizeF size = QSizeF(image.size()) / image.devicePixelRatio();
  const QRectF whole(QPointF(0, 0), size);
  const qreal d = size.height() / 3.2;
  const QRectF dot(size.width() - d, 0, d, d);
  QPainter painter(&result);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.drawImage(whole, image);
  // SourceAtop paints only where the symbol has pixels and keeps their alpha, so the shape stays
  // and just its colour changes.
  painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
  painter.fillRect(whole, label);
  // Clear erases whatever the brush colour. The hole is one pixel wider than the dot on each side,
  // which leaves the gap between dot and symbol. It must come after the tint and before the dot.
  painter.setCompositionMode(QPainter::CompositionMode_Clear);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::black);
  painter.drawEllipse(dot.adjusted(-1, -1, 1, 1));
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.setBrush(accentColor());
  painter.drawEllipse(dot);
  return result;
}

// Progress outside 0 to 1 is clamped. A quarter gives a span of -1440 sixteenths, that is 90
// degrees clockwise from the top; the minus sign sets the direction.
QImage withProgressRing(const QImage& image, double progress) {
  if (image.isNull()) return image;
  QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QSizeF size = QSizeF(image.size()) / image.devicePixelRatio();
  // A ninth of the height, but at least 1.5: a 48 px icon gets about 5.3, and one below 13.5 px
  // gets 1.5.
  const qreal width = std::max<qreal>(1.5, size.height() / 9);
  // The pen is centred on the arc, so the ring is inset by half its width to keep the outer edge
  // inside the image.
  const QRectF ring = QRectF(QPointF(0, 0), size).adjusted(width / 2, width / 2, -width / 2, -width / 2);
  QPainter painter(&result);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(accentColor(), width, Qt::SolidLine, Qt::FlatCap));
  // Qt's angles are sixteenths of a degree, counter-clockwise from 3 o'clock.
  painter.drawArc(ring, 90 * 16, -static_cast<int>(std::clamp(progress, 0.0, 1.0) * 360 * 16));
  return result;
}

// Keeps one image for each ratio. The returned reference stays valid as other ratios are added,
// because std::map does not move its elements.
const QImage& updateBadgeImage(qreal devicePixelRatio) {
  static std::map<qreal, QImage> made;
  auto& image = made[devicePixelRatio];
  if (image.isNull()) {
    image = QImage(QSize(10, 10) * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accentColor());
    painter.drawEllipse(QRectF(0, 0, 10, 10));
  }
  return image;
}

}  // namespace quellmar::status_icon
