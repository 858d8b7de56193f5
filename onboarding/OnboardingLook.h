#pragma once

#include <QColor>

class QPalette;

namespace quellmar::onboarding {

// The setup window's look: the desktop's palette, light or dark, its
// cards and marks drawn in its text colour at low strengths, its accent the
// desktop's selection colour.

// The palette's text colour drawn at `opacity`: white on a dark window,
// near black on a light one.
QColor ink(const QPalette& palette, qreal opacity);

// `color` at `opacity` times its own alpha.
QColor faded(QColor color, qreal opacity);

// The side of a symbol drawn in the size of text of `points` on the
// 13-point body scale (a line's height), so that symbols grow with the
// desktop font.
qreal symbolSide(qreal points);

}  // namespace quellmar::onboarding
