#pragma once

#include "platform/accessibility/AttributeValue.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace quellmar::platform {

// A picture in device pixels: premultiplied ARGB32 in the machine's byte
// order, rows of `width` pixels from the top, no padding.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  friend bool operator==(const Picture&, const Picture&) = default;
};

// A picture that the desktop shows above every window at a place on the
// screen, where a program may place one itself (a layer surface on KDE and
// wlroots; GNOME Shell through Quellmar's extension). It takes no pointer
// input and never the keyboard focus. Main thread only.
class ScreenPicture {
 public:
  ScreenPicture() = default;
  ScreenPicture(const ScreenPicture&) = delete;
  ScreenPicture& operator=(const ScreenPicture&) = delete;
  virtual ~ScreenPicture() = default;

  // Device pixels per logical pixel of a picture shown at `frame`.
  virtual double scaleAt(const Rect& frame) = 0;
  // Shows `picture` (`frame` × the scale, in device pixels) at `frame`
  // (logical screen coordinates). While the desktop has not yet drawn the
  // last one, the newest waits and replaces any older one waiting.
  virtual void show(const Rect& frame, Picture picture) = 0;
  virtual void hide() = 0;
  // Whether a picture is waiting for the desktop to draw the last one: an
  // animation paints its next frame once it is not.
  virtual bool isBusy() const = 0;
};

}  // namespace quellmar::platform
