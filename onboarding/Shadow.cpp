/*
 * Turns an image's coverage into a blurred image of a single colour. The source is drawn into an
 * alpha-only canvas with a margin on every side, the coverage is copied into floats, and `boxBlur`
 * smears those in place along rows and columns in turn. The result is scaled by the colour's own
 * alpha and stored premultiplied. All of this counts in device pixels; the source's pixel ratio is
 * put back only at the end.
 */
#include "onboarding/Shadow.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace quellmar::onboarding {

namespace {

// One pass of a running-sum box blur along rows (step 1) or columns.
void boxBlur(std::vector<float>& values, int width, int height, int reach, bool alongRows) {
  const int lines = alongRows ? height : width;
  const int length = alongRows ? width : height;
  // An untouched copy of the line: the loop overwrites the values in place, while the running sum
  // still has to subtract the originals it passed.
  std::vector<float> line(static_cast<std::size_t>(length));
  const float span = static_cast<float>(2 * reach + 1);
  for (int l = 0; l < lines; ++l) {
    const auto at = [&](int i) -> float& {
      return values[static_cast<std::size_t>(alongRows ? l * width + i : i * width + l)];
    };
    for (int i = 0; i < length; ++i) line[static_cast<std::size_t>(i)] = at(i);
    float sum = 0;
    for (int i = -reach; i <= reach; ++i) sum += (i >= 0 && i < length) ? line[static_cast<std::size_t>(i)] : 0;
    for (int i = 0; i < length; ++i) {
      at(i) = sum / span;
      const int leaving = i - reach, entering = i + reach + 1;
      if (leaving >= 0) sum -= line[static_cast<std::size_t>(leaving)];
      if (entering < length) sum += line[static_cast<std::size_t>(entering)];
    }
  }
}

}  // namespace

QImage shadowOf(const QImage& source, qreal radius, const QColor& color) {
  const qreal ratio = source.devicePixelRatio();
  // A radius of 10 at ratio 1.5 gives a margin of 15 and a reach of 5. Three passes spread a pixel
  // by 3 * 5 = 15, just what the margin holds.
  const int margin = static_cast<int>(std::ceil(radius * ratio));
  const int width = source.width() + 2 * margin, height = source.height() + 2 * margin;
  QImage alpha(width, height, QImage::Format_Alpha8);
  alpha.fill(0);
  {
    QImage pixels = source;  // drawn pixel for pixel
    // With its own ratio the painter would draw the source smaller than its pixel size, and it
    // would not fill the space inside the margins.
    pixels.setDevicePixelRatio(1);
    QPainter painter(&alpha);
    painter.drawImage(margin, margin, pixels);
  }
  std::vector<float> values(static_cast<std::size_t>(width * height));
  for (int y = 0; y < height; ++y) {
    const uchar* row = alpha.constScanLine(y);
    for (int x = 0; x < width; ++x) values[static_cast<std::size_t>(y * width + x)] = row[x];
  }
  // Three box passes each way come close to a Gaussian blur.
  const int reach = std::max(1, margin / 3);
  for (int pass = 0; pass < 3; ++pass) {
    boxBlur(values, width, height, reach, true);
    boxBlur(values, width, height, reach, false);
  }
  QImage shadow(width, height, QImage::Format_ARGB32_Premultiplied);
  const float strength = color.alphaF();
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(shadow.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const float a = std::clamp(values[static_cast<std::size_t>(y * width + x)] / 255.0f * strength, 0.0f, 1.0f);
      row[x] = qPremultiply(qRgba(color.red(), color.green(), color.blue(), static_cast<int>(std::lround(a * 255))));
    }
  }
  shadow.setDevicePixelRatio(ratio);
  return shadow;
}

}  // namespace quellmar::onboarding
