#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QSizeF>

#include <string_view>

#include "platform/workspace/AppIcon.h"

class QPainter;

namespace quellmar::ui {

// Symbols are named as the windows name them ("checkmark.circle.fill"). Each
// is drawn from the desktop's icon theme under its freedesktop name, or from
// our own SVG when the theme has none, and always in one colour: icon themes
// draw their symbolic icons in a fixed dark grey that would vanish on a dark
// window.

// Whether `name` is a symbol of the table.
bool hasSymbol(std::string_view name);

// The symbol `name` in `tint`, `size` device-independent pixels large, drawn
// for `devicePixelRatio`; a null pixmap for a name outside the table.
QPixmap symbolPixmap(std::string_view name, const QColor& tint, QSizeF size, qreal devicePixelRatio);

// Draws the symbol `name` in `tint`, centred in `rect`, at the ratio of the
// painter's device.
void paintSymbol(QPainter& painter, const QRectF& rect, std::string_view name, const QColor& tint);

// Quellmar's own icon: the application id's from the icon theme, else the one built in.
QIcon applicationIcon();

// An application's icon from the icon theme or its file, in its own colours,
// always the whole size (a smaller icon centred in it); the symbol
// "questionmark.app" in `fallbackTint` when neither has it.
QPixmap appIconPixmap(const platform::AppIcon& icon, QSizeF size, qreal devicePixelRatio, const QColor& fallbackTint);

}  // namespace quellmar::ui
