#pragma once

#include <functional>
#include <optional>

#include "platform/ui/Colors.h"
#include "platform/ui/TextStyle.h"

class QWidget;

namespace quellmar::ui {

// Runs `apply` now and again whenever the desktop's font, or the palette or
// style that `widget` inherits, changes (a desktop switching to dark, a new
// font size), for as long as `widget` lives. `apply` may set the widget's
// own palette and font: those changes do not call it again. Qt hands on a
// palette change from the event loop, so `apply` runs there for it.
void followAppearance(QWidget* widget, std::function<void()> apply);

// Gives `widget` the font of `style` and draws its text in `role`, as the
// desktop looks now; for widgets whose style changes while they follow the
// desktop through followAppearance.
void applyTextStyle(QWidget* widget, TextStyle style, ColorRole role = ColorRole::primary,
                    std::optional<QFont::Weight> weight = std::nullopt);

// Gives `widget` the font of `style` (in `weight`, when given, instead of
// the style's) and draws its text in `role`, and keeps both up to date with
// the desktop.
void setTextStyle(QWidget* widget, TextStyle style, ColorRole role = ColorRole::primary,
                  std::optional<QFont::Weight> weight = std::nullopt);

}  // namespace quellmar::ui
