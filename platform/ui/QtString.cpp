/*
 * Copies text between standard and Qt strings by pointer and length, so a view needs no
 * terminating zero and a zero inside does not cut it.
 */
#include "platform/ui/QtString.h"

namespace quellmar::ui {

QString toQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

QString toQString(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

std::u16string toU16String(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
}

}  // namespace quellmar::ui
