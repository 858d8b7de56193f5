#pragma once

#include <functional>
#include <string_view>

class QImage;
class QRect;
class QWidget;

namespace quellmar::testing {

// Saves what the screen shows of `window`, with its frame and every other
// visible window of the program over it (menus, dialogs), as
// <state>-<scale>x-<appearance>.png in the folder $QUELLMAR_SCREENSHOTS;
// does nothing when that is not set. Fails the test when the picture
// cannot be taken or written.
void saveScreenshot(QWidget* window, std::string_view state);
// The same for a part of the primary screen given in device-independent
// pixels (a tray and what shows beside it), and for a picture made in memory.
void saveScreenArea(const QRect& area, std::string_view state);
void saveImage(const QImage& image, std::string_view state);

// Where the top-level window `top` shows with its frame. QWidget::frameGeometry
// keeps the margins Qt measured first, which may be those of a frame the
// window manager had not sized yet (an empty rectangle); the QWindow asks again.
QRect shownFrame(const QWidget* top);

// Takes pictures with `grab` until two in a row agree, and gives the last:
// the window manager's frames, other programs' windows and a compositor are
// drawn by processes of their own. Waits at most two seconds (a blinking
// caret never holds still).
QImage steadyPicture(const std::function<QImage()>& grab);

}  // namespace quellmar::testing
