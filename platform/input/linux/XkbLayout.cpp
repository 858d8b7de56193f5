/*
 * Maps stored virtual key codes to xkb keycodes and back by way of xkb key names, so a code stands
 * for a position on the keyboard whatever the layout. Text, symbol name and role come from the
 * first keysym at a key's lowest shift level, in the group the shared state makes effective for
 * that key, so a held Shift does not alter them. updateState can move that group, after which
 * earlier answers may no longer hold.
 */
#include "platform/input/linux/XkbLayout.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <array>
#include <utility>

#include "platform/input/VirtualKeyTable.h"

namespace quellmar::platform {
namespace {

// A dead key shows as the spacing form of its accent.
constexpr std::array<std::pair<xkb_keysym_t, char32_t>, 13> spacingAccents{{
    {XKB_KEY_dead_grave, U'`'},
    {XKB_KEY_dead_acute, U'\u00B4'},
    {XKB_KEY_dead_circumflex, U'^'},
    {XKB_KEY_dead_tilde, U'~'},
    {XKB_KEY_dead_macron, U'\u00AF'},
    {XKB_KEY_dead_breve, U'\u02D8'},
    {XKB_KEY_dead_abovedot, U'\u02D9'},
    {XKB_KEY_dead_diaeresis, U'\u00A8'},
    {XKB_KEY_dead_abovering, U'\u02DA'},
    {XKB_KEY_dead_doubleacute, U'\u02DD'},
    {XKB_KEY_dead_caron, U'\u02C7'},
    {XKB_KEY_dead_cedilla, U'\u00B8'},
    {XKB_KEY_dead_ogonek, U'\u02DB'},
}};

// The count xkb returns includes the closing NUL, so only a count above 1 means text: dead_acute
// becomes U+00B4, two bytes and a NUL, hence 3. A keysym without a character gives an empty
// string.
std::string utf8Of(xkb_keysym_t keysym) {
  for (const auto& [dead, accent] : spacingAccents)
    if (dead == keysym) keysym = xkb_utf32_to_keysym(accent);
  std::array<char, 16> buffer{};
  const int written = xkb_keysym_to_utf8(keysym, buffer.data(), buffer.size());
  return written > 1 ? std::string(buffer.data()) : std::string();
}

// Xlib's IsModifierKey: the shift, lock and group keys.
bool isModifierKeysym(xkb_keysym_t keysym) {
  return (keysym >= XKB_KEY_Shift_L && keysym <= XKB_KEY_Hyper_R) ||
         (keysym >= XKB_KEY_ISO_Lock && keysym <= XKB_KEY_ISO_Level5_Lock) || keysym == XKB_KEY_Mode_switch ||
         keysym == XKB_KEY_Num_Lock;
}

}  // namespace

// Level 0 is the key without modifiers. A level with several keysyms yields its first, an empty
// one NoSymbol.
xkb_keysym_t XkbLayout::firstKeysym(xkb_keycode_t keycode, xkb_layout_index_t layout) const {
  const xkb_keysym_t* keysyms = nullptr;
  const int count = xkb_keymap_key_get_syms_by_level(keymap_.get(), keycode, layout, 0, &keysyms);
  return count > 0 ? keysyms[0] : XKB_KEY_NoSymbol;
}

xkb_layout_index_t XkbLayout::activeLayout() const {
  return xkb_state_serialize_layout(state_.get(), XKB_STATE_LAYOUT_EFFECTIVE);
}

std::optional<xkb_keycode_t> XkbLayout::keycodeOf(std::uint32_t virtualKeyCode) const {
  const auto name = xkbKeyName(virtualKeyCode);
  if (!name) return std::nullopt;
  // xkb takes a NUL-terminated name, which the temporary string provides until the call returns.
  const xkb_keycode_t keycode = xkb_keymap_key_by_name(keymap_.get(), std::string(*name).c_str());
  if (keycode == XKB_KEYCODE_INVALID) return std::nullopt;
  return keycode;
}

std::optional<std::uint32_t> XkbLayout::virtualKeyCode(xkb_keycode_t keycode) const {
  const char* name = xkb_keymap_key_get_name(keymap_.get(), keycode);
  if (!name) return std::nullopt;
  // The qualification is needed: inside the class the plain name finds this member, not the table
  // lookup.
  return platform::virtualKeyCode(name);
}

std::string XkbLayout::keyText(std::uint32_t virtualKeyCode) const {
  const auto keycode = keycodeOf(virtualKeyCode);
  if (!keycode) return {};
  // The layout is asked per key because xkb brings the active group into the key's own range: a
  // key with one group keeps giving that one when group 2 is active.
  return utf8Of(firstKeysym(*keycode, xkb_state_key_get_layout(state_.get(), *keycode)));
}

std::string XkbLayout::keySymbolName(std::uint32_t virtualKeyCode) const {
  const auto keycode = keycodeOf(virtualKeyCode);
  if (!keycode) return {};
  const xkb_keysym_t keysym = firstKeysym(*keycode, xkb_state_key_get_layout(state_.get(), *keycode));
  // Without this check the caller would get the literal name xkb has for NoSymbol.
  if (keysym == XKB_KEY_NoSymbol) return {};
  std::array<char, 64> name{};
  return xkb_keysym_get_name(keysym, name.data(), name.size()) > 0 ? std::string(name.data()) : std::string();
}

XkbLayout::KeyRole XkbLayout::role(xkb_keycode_t keycode) const {
  const xkb_keysym_t keysym = firstKeysym(keycode, xkb_state_key_get_layout(state_.get(), keycode));
  switch (keysym) {
    case XKB_KEY_Shift_L:
    case XKB_KEY_Shift_R:
      return KeyRole::shift;
    case XKB_KEY_Control_L:
    case XKB_KEY_Control_R:
      return KeyRole::control;
    case XKB_KEY_Alt_L:
    case XKB_KEY_Alt_R:
    case XKB_KEY_Meta_L:
    case XKB_KEY_Meta_R:
      return KeyRole::option;
    case XKB_KEY_Super_L:
    case XKB_KEY_Super_R:
      return KeyRole::command;
    default:
      // AltGr as ISO_Level3_Shift ends here, within the ISO range. A key without a keysym counts
      // as ordinary.
      return isModifierKeysym(keysym) ? KeyRole::otherModifier : KeyRole::ordinary;
  }
}

std::optional<xkb_keycode_t> XkbLayout::keycodeTyping(xkb_keysym_t keysym, xkb_keycode_t highest) const {
  const xkb_keycode_t first = xkb_keymap_min_keycode(keymap_.get());
  const xkb_keycode_t last = std::min(xkb_keymap_max_keycode(keymap_.get()), highest);
  const xkb_layout_index_t active = activeLayout();
  const xkb_layout_index_t layouts = xkb_keymap_num_layouts(keymap_.get());
  for (xkb_layout_index_t step = 0; step < layouts; ++step) {
    // Starts at the active group and wraps: with group 1 active of 3, the order is 1, 2, 0. Within
    // a group the lowest keycode wins.
    const xkb_layout_index_t layout = (active + step) % layouts;
    for (xkb_keycode_t keycode = first; keycode <= last; ++keycode) {
      // The range check comes first because xkb would wrap a group the key lacks onto one it has,
      // and the match would be credited to the wrong group.
      if (layout < xkb_keymap_num_layouts_for_key(keymap_.get(), keycode) && firstKeysym(keycode, layout) == keysym)
        return keycode;
    }
  }
  return std::nullopt;
}

bool XkbLayout::updateState(xkb_mod_mask_t depressed, xkb_mod_mask_t latched, xkb_mod_mask_t locked,
                            xkb_layout_index_t depressedGroup, xkb_layout_index_t latchedGroup,
                            xkb_layout_index_t lockedGroup) {
  const auto before = activeLayout();
  // The six values replace the old state rather than add to it. Comparing the effective group
  // means that a group passing from latched to locked reports no change.
  xkb_state_update_mask(state_.get(), depressed, latched, locked, depressedGroup, latchedGroup, lockedGroup);
  return activeLayout() != before;
}

}  // namespace quellmar::platform
