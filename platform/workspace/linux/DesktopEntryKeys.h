#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace quellmar::platform {

// The largest desktop entry file read, far above any real one; a larger file
// is broken or hostile.
inline constexpr std::size_t maximumDesktopEntry_bytes = 64 * 1024;

// The keys of the [Desktop Entry] group of a desktop entry file, with their
// string escapes (\s \n \t \r \\) undone and the blanks around "=" dropped.
// Localised keys keep their locale ("Name[de]"); other groups are skipped.
// A leading UTF-8 byte order mark and blanks around any line are ignored.
std::map<std::string, std::string, std::less<>> desktopEntryKeys(std::string_view contents);

}  // namespace quellmar::platform
