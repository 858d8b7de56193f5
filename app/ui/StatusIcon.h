#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <optional>
#include <string_view>

class QPalette;
class QScreen;

namespace quellmar {

// The pictures of the tray icon. Trays show no template images, so every
// symbol is drawn by us, in a colour that stands out on the tray's own
// background, which need not be the application's.
namespace status_icon {

// The colour of the panel around the icon at `area` (device-independent
// pixels on `screen`), as the screen shows it; none where the screen cannot
// be read (a tray that tells no place, a display that keeps its pixels).
std::optional<QColor> panelColor(QScreen& screen, const QRect& area);

// The symbols' colour on a panel of `panel`: whichever of the palette's
// text and window colours stands out more, black or white where neither
// does. Without a panel, the palette's text colour.
QColor tintOn(const std::optional<QColor>& panel, const QPalette& palette);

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
