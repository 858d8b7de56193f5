/*
 * Turns one keyboard command line into key strokes, or into nothing if a part of it cannot be
 * understood. The first space parts the verb from the rest; text is decoded to code points and
 * mapped to keysyms, while keys are looked up by name. A line is refused whole, so a caller does
 * not get half its strokes.
 */
#include "KeyStrokes.h"

#include <cstdint>

namespace quellmar::testing {

namespace {

xkb_keysym_t keysymNamed(const std::string& name) {
  static const struct {
    const char* alias;
    xkb_keysym_t keysym;
  } modifiers[] = {{"ctrl", XKB_KEY_Control_L}, {"alt", XKB_KEY_Alt_L}, {"shift", XKB_KEY_Shift_L},
                   {"super", XKB_KEY_Super_L}};
  // The short names are tried first because xkbcommon knows these keys by names such as Control_L.
  for (const auto& modifier : modifiers)
    if (name == modifier.alias) return modifier.keysym;
  return xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_NO_FLAGS);
}

// The code points of UTF-8 text; none when it is not UTF-8.
std::optional<std::vector<char32_t>> codePointsOf(const std::string& text) {
  std::vector<char32_t> points;
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<std::uint8_t>(text[at]);
    // The lead byte's high bits give the length, and 0 marks a byte that cannot lead. For C3 A9,
    // C3 >> 5 is 6, so the length is 2; C3 & 1F is 3, and (3 << 6) | 29 makes E9.
    const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 0;
    if (length == 0 || at + length > text.size()) return std::nullopt;
    char32_t point = length == 1 ? lead : lead & (0x7f >> length);
    for (int next = 1; next < length; ++next) point = (point << 6) | (static_cast<std::uint8_t>(text[at + next]) & 0x3f);
    points.push_back(point);
    at += length;
  }
  return points;
}

}  // namespace

std::optional<std::vector<KeyStroke>> keyStrokesOf(const std::string& line) {
  const auto space = line.find(' ');
  if (space == std::string::npos) return std::nullopt;
  const std::string verb = line.substr(0, space);
  const std::string rest = line.substr(space + 1);
  std::vector<KeyStroke> strokes;
  if (verb == "type") {
    const auto points = codePointsOf(rest);
    if (!points) return std::nullopt;
    for (const char32_t point : *points) {
      const xkb_keysym_t keysym = xkb_utf32_to_keysym(point);
      if (keysym == XKB_KEY_NoSymbol) return std::nullopt;
      strokes.push_back({keysym, true});
      strokes.push_back({keysym, false});
    }
    return strokes;
  }
  if (verb == "press" || verb == "release") {
    const xkb_keysym_t keysym = keysymNamed(rest);
    if (keysym == XKB_KEY_NoSymbol) return std::nullopt;
    return std::vector<KeyStroke>{{keysym, verb == "press"}};
  }
  if (verb != "key" || rest.empty()) return std::nullopt;
  std::vector<xkb_keysym_t> keys;
  for (std::size_t start = 0;;) {
    const auto plus = rest.find('+', start + 1);
    // For the last key `plus` is npos, and the huge count simply runs to the end of the string.
    // "ctrl+End" gives "ctrl" from 0 to 4, then "End" from 5.
    const xkb_keysym_t keysym = keysymNamed(rest.substr(start, plus - start));
    if (keysym == XKB_KEY_NoSymbol) return std::nullopt;
    keys.push_back(keysym);
    if (plus == std::string::npos) break;
    start = plus + 1;
  }
  for (const auto keysym : keys) strokes.push_back({keysym, true});
  for (auto key = keys.rbegin(); key != keys.rend(); ++key) strokes.push_back({*key, false});
  return strokes;
}

}  // namespace quellmar::testing
