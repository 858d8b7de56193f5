/*
 * Builds one clipboard item that carries the same text under several type names, so that a reader
 * finds one it knows.
 */
#include "platform/pasteboard/PlainTextItem.h"

#include "platform/text/Utf.h"

namespace quellmar::platform {

PasteboardItemData plainTextItem(const std::u16string& text, std::initializer_list<const char*> otherUtf8Types) {
  const auto utf8 = text::toUtf8(text);
  PasteboardItemData item{{"UTF8_STRING", utf8}, {"text/plain;charset=utf-8", utf8}, {"text/plain", utf8}};
  for (const char* type : otherUtf8Types) item.emplace(type, utf8);
  std::string latin1;
  for (const char16_t unit : text) {
    // One unit above 0xFF, such as U+20AC, leaves STRING out altogether rather than losing
    // characters.
    if (unit > 0xFF) return item;
    latin1.push_back(static_cast<char>(unit));
  }
  item.emplace("STRING", std::move(latin1));
  return item;
}

}  // namespace quellmar::platform
