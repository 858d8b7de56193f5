#pragma once

#include <QColor>
#include <QImage>

namespace quellmar::onboarding {

// A soft shadow of what `source` draws, in `color`, blurred over `radius`
// device-independent pixels: `source`'s size grown by `radius` on every
// side, at `source`'s device pixel ratio. Draw it offset by -`radius`.
QImage shadowOf(const QImage& source, qreal radius, const QColor& color);

}  // namespace quellmar::onboarding
