/*
 * Finds a named symbol in a fixed table, takes its shape from the icon theme or the built-in SVG,
 * and colours it with one tint. symbolPixmap keeps the result in QPixmapCache, and paintSymbol
 * goes through it with the ratio of the painter's device. appIconPixmap leaves application icons
 * in their own colours and turns to symbolPixmap only when it gets no icon. Sizes arrive in
 * device-independent pixels, are drawn in device pixels, and the ratio is set on the pixmap last.
 */
#include "platform/ui/Symbol.h"

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPaintDevice>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <algorithm>
#include <array>

#include "platform/bundle/BuildInfo.h"

namespace quellmar::ui {

namespace {

struct SymbolSource {
  std::string_view name;
  // The freedesktop icon name (empty: ours only); our SVG is ":/symbols/<name>.svg".
  std::string_view themeName;
};

// To add a symbol: a line here and resources/icons/<name>.svg, drawn in one
// colour on a 16 × 16 grid.
// An empty theme name: no freedesktop icon looks like it, ours is drawn.
constexpr std::array symbols{
    SymbolSource{"MenuBarIcon", ""},
    SymbolSource{"accessibility", "preferences-desktop-accessibility-symbolic"},
    SymbolSource{"arrow.down.circle", ""},
    SymbolSource{"arrow.right", ""},
    SymbolSource{"arrow.up.forward", ""},
    SymbolSource{"arrow.uturn.backward", "edit-undo-symbolic"},
    SymbolSource{"checkmark.circle", ""},
    SymbolSource{"checkmark.circle.fill", "emblem-default-symbolic"},
    SymbolSource{"chevron.left", "go-previous-symbolic"},
    SymbolSource{"chevron.right", "go-next-symbolic"},
    SymbolSource{"chevron.up.chevron.down", "pan-down-symbolic"},
    SymbolSource{"circle", "radio-symbolic"},
    SymbolSource{"clock.arrow.circlepath", "document-open-recent-symbolic"},
    SymbolSource{"cpu", ""},
    SymbolSource{"exclamationmark.triangle.fill", "dialog-warning-symbolic"},
    SymbolSource{"gearshape", "emblem-system-symbolic"},
    SymbolSource{"globe", ""},
    SymbolSource{"info.circle", "help-about-symbolic"},
    SymbolSource{"info.circle.fill", ""},
    SymbolSource{"keyboard", "input-keyboard-symbolic"},
    SymbolSource{"largecircle.fill.circle", "radio-checked-symbolic"},
    SymbolSource{"minus.circle", "action-unavailable-symbolic"},
    SymbolSource{"pause.circle", ""},
    SymbolSource{"questionmark.app", "dialog-question-symbolic"},
    SymbolSource{"rectangle.dashed", ""},
    SymbolSource{"sparkles", ""},
    SymbolSource{"square.grid.2x2", "view-app-grid-symbolic"},
};

// The pointer leads into the constexpr table, so it stays valid for the whole run; null means the
// name is not in it.
const SymbolSource* findSymbol(std::string_view name) {
  const auto found = std::ranges::find(symbols, name, &SymbolSource::name);
  return found == symbols.end() ? nullptr : &*found;
}

QString qString(std::string_view text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

// 16 × 16 at 1.25 gives 20 × 20. A size that rounds to 0 becomes 1, so there is a pixel to paint
// on.
QSize devicePixels(QSizeF size, qreal devicePixelRatio) { return (size * devicePixelRatio).toSize().expandedTo({1, 1}); }

// The symbol's shape at `pixels`, in whatever colours its source has.
QImage symbolShape(const SymbolSource& symbol, QSize pixels) {
  const QIcon themed = symbol.themeName.empty() ? QIcon() : QIcon::fromTheme(qString(symbol.themeName));
  if (!themed.isNull()) {
    // `pixels` already includes the screen's scale; the ratio 1.0 keeps Qt from applying one
    // again.
    const QImage image = themed.pixmap(pixels, 1.0).toImage();
    if (!image.isNull()) return image;
  }
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined contents, and tinted() keeps the alpha it finds, so leftovers would
  // show as coloured specks.
  image.fill(Qt::transparent);
  QSvgRenderer renderer(QStringLiteral(":/symbols/%1.svg").arg(qString(symbol.name)));
  if (!renderer.isValid()) return {};
  QPainter painter(&image);
  renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
  return image;
}

QPixmap tinted(QImage shape, const QColor& tint) {
  shape = shape.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&shape);
  // SourceIn keeps the shape's alpha and replaces its colour: a pixel half covered ends up half
  // covered in the tint, which keeps edges smooth.
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(shape.rect(), tint);
  // The painter must let go of the image before it is moved away.
  painter.end();
  return QPixmap::fromImage(std::move(shape));
}

}  // namespace

bool hasSymbol(std::string_view name) { return findSymbol(name) != nullptr; }

QPixmap symbolPixmap(std::string_view name, const QColor& tint, QSizeF size, qreal devicePixelRatio) {
  const SymbolSource* symbol = findSymbol(name);
  if (!symbol) return {};
  const QSize pixels = devicePixels(size, devicePixelRatio);
  // The key holds all that changes the pixels: another theme or tint alpha gets its own entry. The
  // ratio is left out, as 16 at 2.0 and 32 at 1.0 are the same 32 pixels.
  const QString key = QStringLiteral("quellmar-symbol:%1:%2:%3x%4:%5")
                          .arg(qString(name), tint.name(QColor::HexArgb), QString::number(pixels.width()),
                               QString::number(pixels.height()), QIcon::themeName());
  QPixmap pixmap;
  if (!QPixmapCache::find(key, &pixmap)) {
    const QImage shape = symbolShape(*symbol, pixels);
    // A failure is not cached, so the next call tries again.
    if (shape.isNull()) return {};
    pixmap = tinted(shape, tint);
    QPixmapCache::insert(key, pixmap);
  }
  // Set after the lookup, since the entry may have been made for another ratio; the pixmap
  // detaches, and the cached one keeps its own.
  pixmap.setDevicePixelRatio(devicePixelRatio);
  return pixmap;
}

void paintSymbol(QPainter& painter, const QRectF& rect, std::string_view name, const QColor& tint) {
  const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  const qreal side = std::min(rect.width(), rect.height());
  const QPixmap pixmap = symbolPixmap(name, tint, {side, side}, ratio);
  if (pixmap.isNull()) return;
  // In a rect 20 wide and 16 high the side is 16, so the symbol starts 2 from the left.
  const QRectF target(rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
  painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
}

QIcon applicationIcon() {
  return QIcon::fromTheme(QString::fromUtf8(platform::build_info::appID), QIcon(QStringLiteral(":/app/quellmar.svg")));
}

QPixmap appIconPixmap(const platform::AppIcon& icon, QSizeF size, qreal devicePixelRatio, const QColor& fallbackTint) {
  const QString value = QString::fromStdString(icon.value);
  QIcon loaded;
  if (!value.isEmpty()) {
    if (icon.source == platform::AppIcon::Source::themeName)
      // Quellmar's own id finds its icon even where none is installed.
      loaded = value == QLatin1String(platform::build_info::appID) ? applicationIcon() : QIcon::fromTheme(value);
    else if (QFile::exists(value))
      loaded = QIcon(value);
  }
  const QSize pixels = devicePixels(size, devicePixelRatio);
  QPixmap pixmap = loaded.isNull() ? QPixmap() : loaded.pixmap(pixels, 1.0);
  // Covers an empty value, a missing file, an id the theme lacks, and an icon that yields no
  // pixels.
  if (pixmap.isNull()) return symbolPixmap("questionmark.app", fallbackTint, size, devicePixelRatio);
  if (pixmap.size() != pixels) {
    // An icon without this size comes smaller: centred in the full square,
    // so that names beside icons line up.
    QPixmap framed(pixels);
    framed.fill(Qt::transparent);
    QPainter painter(&framed);
    // A 32-pixel icon in a 48-pixel square is drawn at offset (48 - 32) / 2 = 8, not enlarged.
    const QSize shown = pixmap.size().boundedTo(pixels);
    painter.drawPixmap(QRect(QPoint((pixels.width() - shown.width()) / 2, (pixels.height() - shown.height()) / 2), shown),
                       pixmap);
    painter.end();
    pixmap = framed;
  }
  pixmap.setDevicePixelRatio(devicePixelRatio);
  return pixmap;
}

}  // namespace quellmar::ui
