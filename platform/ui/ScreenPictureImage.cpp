/*
 * Copies a QImage into a Picture whose rows follow each other without gaps.
 */
#include "platform/ui/ScreenPictureImage.h"

#include <cstring>

namespace quellmar::platform {

Picture screenPictureOf(const QImage& image) {
  Picture picture{.width = image.width(), .height = image.height()};
  picture.pixels.resize(static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()));
  // Row by row, as a QImage may pad its scan lines; 100 pixels take 400 bytes.
  for (int row = 0; row < image.height(); ++row)
    std::memcpy(picture.pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(image.width()),
                image.constScanLine(row), static_cast<std::size_t>(image.width()) * 4);
  return picture;
}

}  // namespace quellmar::platform
