#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <string_view>

namespace quellmar {

// The pictures of the tray icon. Trays show no template images, so every
// symbol is drawn in the palette's text colour by us.
namespace status_icon {

// The colour of the update dot and the download ring ("AccentColor").
QColor accentColor();

// `symbol` (a name of ui::symbolPixmap) at `size` device-independent pixels.
QImage symbol(std::string_view symbol, QSize size, qreal devicePixelRatio, const QColor& tint);

// A copy of `image` tinted in `label`, with a dot of a third of its height
// in the accent colour at the top right, cut free by a transparent ring.
QImage badged(const QImage& image, const QColor& label);

// A copy of `image` with the part `progress` (0 to 1) of a ring around its
// edge drawn in the accent colour, clockwise from the top.
QImage withProgressRing(const QImage& image, double progress);

// The 10 × 10 dot of the menu's update entry, made once.
const QImage& updateBadgeImage(qreal devicePixelRatio);

}  // namespace status_icon
}  // namespace quellmar
