#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace quellmar::ui {

// Conversions between our texts and Qt's: both are UTF-16, so nothing is
// lost either way.
QString toQString(std::u16string_view text);
QString toQString(std::string_view utf8);
std::u16string toU16String(const QString& text);

}  // namespace quellmar::ui
