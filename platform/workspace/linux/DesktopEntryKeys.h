#pragma once

#include <map>
#include <string>
#include <string_view>

namespace quellmar::platform {

// The keys of the [Desktop Entry] group of a desktop entry file, with their
// string escapes (\s \n \t \r \\) undone and the blanks around "=" dropped.
// Localised keys keep their locale ("Name[de]"); other groups are skipped.
// A leading UTF-8 byte order mark and blanks around any line are ignored.
std::map<std::string, std::string, std::less<>> desktopEntryKeys(std::string_view contents);

}  // namespace quellmar::platform
