#pragma once

#include <string_view>

class QWidget;

namespace quellmar::testing {

// Saves what the screen shows of `window`, with its frame and every other
// visible window of the program over it (menus, dialogs), as
// <state>-<scale>x-<appearance>.png in the folder $QUELLMAR_SCREENSHOTS;
// does nothing when that is not set. Fails the test when the picture
// cannot be taken or written.
void saveScreenshot(QWidget* window, std::string_view state);

}  // namespace quellmar::testing
