#pragma once

#include <string>

#include "platform/pasteboard/Pasteboard.h"

namespace quellmar::platform {

// A plain string as one clipboard item: UTF-8 under the text types every
// toolkit asks for (`otherUtf8Types`, the display server's own names, too),
// and Latin-1 as STRING when Latin-1 can carry it.
PasteboardItemData plainTextItem(const std::u16string& text, std::initializer_list<const char*> otherUtf8Types);

}  // namespace quellmar::platform
