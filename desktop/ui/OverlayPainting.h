#pragma once

#include <QAbstractAnimation>
#include <QObject>
#include <QPainter>
#include <QRegion>

#include <functional>
#include <memory>

#include "desktop/OverlayDesktop.h"

namespace quellmar {

// Draws `view` on a cleared, blended panel `width` wide: the scanning band
// where it is `seconds` into its sweep, or the settled highlight at
// `pulse` opacity.
void paintOverlay(QPainter& painter, const OverlayView& view, double width, double seconds, double pulse);

// The outlines alone, for a panel whose translucent fills would show
// opaque (no compositor).
QRegion overlayOutlines(const OverlayView& view);

// The settled highlight's pulse, started: it fades in over 0.12 s, holds
// until 0.24 s and is gone at 0.56 s, telling `onValue` each step.
std::unique_ptr<QAbstractAnimation> startSettledPulse(QObject* context, std::function<void(double)> onValue);

}  // namespace quellmar
