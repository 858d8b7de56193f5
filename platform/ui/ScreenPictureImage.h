#pragma once

#include <QImage>

#include "platform/display/ScreenPicture.h"

namespace quellmar::platform {

// `image` (premultiplied ARGB32) as a picture for the desktop to show.
Picture screenPictureOf(const QImage& image);

}  // namespace quellmar::platform
