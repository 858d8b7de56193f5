#pragma once

#include <QColor>
#include <QPalette>

namespace quellmar::ui {

// A near-black palette (the window sRGB 0.075, 0.071, 0.075, text white at
// 92 %) with `accent` as its highlight and links. The setup window wears it
// whatever the desktop's look; the window tests photograph every window in
// it as a desktop's dark look.
QPalette darkPalette(const QColor& accent);

}  // namespace quellmar::ui
