/*
 * Reads a desktop entry file line by line into a map of the keys in its [Desktop Entry] group.
 * Each group line switches a flag on or off, and key lines count only while it is on. Lines
 * without "=" are passed over, so a malformed line costs nothing but itself.
 */
#include "platform/workspace/linux/DesktopEntryKeys.h"

#include "platform/util/Lines.h"

namespace quellmar::platform {

namespace {

std::string_view trimmedSpaces(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Undoes the escapes of string values: \s \n \t \r and \\.
std::string unescaped(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A backslash at the very end has nothing to escape and stays as it is.
    if (value[i] != '\\' || i + 1 == value.size()) {
      out.push_back(value[i]);
      continue;
    }
    switch (value[++i]) {
      case 's': out.push_back(' '); break;
      case 'n': out.push_back('\n'); break;
      case 't': out.push_back('\t'); break;
      case 'r': out.push_back('\r'); break;
      case '\\': out.push_back('\\'); break;
      // An unknown escape keeps its backslash: \x stays \x.
      default: out.append({'\\', value[i]});
    }
  }
  return out;
}

}  // namespace

std::map<std::string, std::string, std::less<>> desktopEntryKeys(std::string_view contents) {
  std::map<std::string, std::string, std::less<>> keys;
  constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
  if (contents.starts_with(byteOrderMark)) contents.remove_prefix(byteOrderMark.size());
  bool inEntryGroup = false;
  for (std::string_view line : lines(contents)) {
    // Blanks around a group line, a comment or a key are no part of it.
    line = trimmedSpaces(line);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      inEntryGroup = line == "[Desktop Entry]";
      continue;
    }
    // The first "=" divides the line, so a value may hold more of them.
    const std::size_t equals = line.find('=');
    if (!inEntryGroup || equals == std::string_view::npos) continue;
    // A repeated key takes its last value. Trimming comes before unescaping, so a blank written as
    // \s at either end survives.
    keys.insert_or_assign(std::string(trimmedSpaces(line.substr(0, equals))),
                          unescaped(trimmedSpaces(line.substr(equals + 1))));
  }
  return keys;
}

}  // namespace quellmar::platform
