#include "platform/input/linux/XkbKeyboardMap.h"

#include "platform/concurrency/MainThread.h"
#include "platform/input/linux/XcbXkb.h"
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon-x11.h>

#include <array>
#include <utility>

#include "platform/input/ModifierBits.h"
#include "platform/input/VirtualKeyTable.h"
#include "platform/log/Logger.h"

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

union XkbEvent {
  struct {
    std::uint8_t response_type;
    std::uint8_t xkbType;
  } any;
  xcb_xkb_state_notify_event_t state;
};

}  // namespace

XkbKeyboardMap::XkbKeyboardMap(XInputConnection& connection) : connection_(connection) {}

std::unique_ptr<XkbKeyboardMap> XkbKeyboardMap::create(XInputConnection& connection) {
  assertMainThread();
  std::unique_ptr<XkbKeyboardMap> self(new XkbKeyboardMap(connection));
  self->context_.reset(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
  if (!self->context_ || !self->load()) return nullptr;

  constexpr std::uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY |
                                   XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
  constexpr std::uint16_t mapParts =
      XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP |
      XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_VIRTUAL_MODS |
      XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
  constexpr std::uint16_t stateParts =
      XCB_XKB_STATE_PART_MODIFIER_BASE | XCB_XKB_STATE_PART_MODIFIER_LATCH | XCB_XKB_STATE_PART_MODIFIER_LOCK |
      XCB_XKB_STATE_PART_GROUP_BASE | XCB_XKB_STATE_PART_GROUP_LATCH | XCB_XKB_STATE_PART_GROUP_LOCK;
  xcb_xkb_select_events_details_t details{};
  details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
  details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
  details.affectState = stateParts;
  details.stateDetails = stateParts;
  xcb_connection_t* c = connection.get();
  XcbPtr<xcb_generic_error_t> error(xcb_request_check(
      c, xcb_xkb_select_events_aux_checked(c, static_cast<xcb_xkb_device_spec_t>(connection.coreKeyboard()), events, 0,
                                           0, mapParts, mapParts, &details)));
  if (error) return nullptr;
  // Hot keys fire once per press: held keys repeat as presses alone.
  XcbPtr<xcb_xkb_per_client_flags_reply_t>(xcb_xkb_per_client_flags_reply(
      c,
      xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
                               XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0),
      nullptr));
  connection.addListener([raw = self.get()](const xcb_generic_event_t& event) { raw->handle(event); });
  connection.scheduleDrain();
  return self;
}

bool XkbKeyboardMap::load() {
  xcb_connection_t* c = connection_.get();
  XkbKeymapPtr keymap(xkb_x11_keymap_new_from_device(context_.get(), c, connection_.coreKeyboard(),
                                                     XKB_KEYMAP_COMPILE_NO_FLAGS));
  if (!keymap) return false;
  XkbStatePtr state(xkb_x11_state_new_from_device(keymap.get(), c, connection_.coreKeyboard()));
  if (!state) return false;
  keymap_ = std::move(keymap);
  state_ = std::move(state);
  readModifierMasks();
  connection_.scheduleDrain();
  return true;
}

void XkbKeyboardMap::readModifierMasks() {
  xcb_connection_t* c = connection_.get();
  const auto reply = replyOf<xcb_get_modifier_mapping_reply_t>(c, xcb_get_modifier_mapping_reply,
                                                               xcb_get_modifier_mapping(c));
  masks_ = {};
  if (!reply) return;
  const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(reply.get());
  const int perModifier = reply->keycodes_per_modifier;
  for (int modifier = 0; modifier < 8; ++modifier) {
    const auto mask = static_cast<std::uint16_t>(1u << modifier);
    for (int i = 0; i < perModifier; ++i) {
      const xcb_keycode_t keycode = keycodes[modifier * perModifier + i];
      if (!keycode) continue;
      switch (firstKeysym(keycode, 0)) {
        case XKB_KEY_Alt_L:
        case XKB_KEY_Alt_R:
        case XKB_KEY_Meta_L:
        case XKB_KEY_Meta_R:
          masks_.alt |= mask;
          break;
        case XKB_KEY_Super_L:
        case XKB_KEY_Super_R:
          masks_.super |= mask;
          break;
        case XKB_KEY_Num_Lock:
          masks_.numLock |= mask;
          break;
        case XKB_KEY_Scroll_Lock:
          masks_.scrollLock |= mask;
          break;
        default:
          break;
      }
    }
  }
}

void XkbKeyboardMap::handle(const xcb_generic_event_t& event) {
  if ((event.response_type & 0x7f) != connection_.xkbFirstEvent()) return;
  const auto& xkb = reinterpret_cast<const XkbEvent&>(event);
  switch (xkb.any.xkbType) {
    case XCB_XKB_NEW_KEYBOARD_NOTIFY:
    case XCB_XKB_MAP_NOTIFY:
      if (!load()) {
        Logger::app().error("Could not read the new keyboard layout");
        return;
      }
      keymaps_.set(keymaps_.get() + 1);
      layouts_.set(layouts_.get() + 1);
      break;
    case XCB_XKB_STATE_NOTIFY: {
      const auto before = xkb_state_serialize_layout(state_.get(), XKB_STATE_LAYOUT_EFFECTIVE);
      xkb_state_update_mask(state_.get(), xkb.state.baseMods, xkb.state.latchedMods, xkb.state.lockedMods,
                            static_cast<xkb_layout_index_t>(xkb.state.baseGroup),
                            static_cast<xkb_layout_index_t>(xkb.state.latchedGroup), xkb.state.lockedGroup);
      if (xkb_state_serialize_layout(state_.get(), XKB_STATE_LAYOUT_EFFECTIVE) != before)
        layouts_.set(layouts_.get() + 1);
      break;
    }
    default:
      break;
  }
}

xkb_keysym_t XkbKeyboardMap::firstKeysym(xcb_keycode_t keycode, xkb_layout_index_t layout) const {
  const xkb_keysym_t* keysyms = nullptr;
  const int count = xkb_keymap_key_get_syms_by_level(keymap_.get(), keycode, layout, 0, &keysyms);
  return count > 0 ? keysyms[0] : XKB_KEY_NoSymbol;
}

std::optional<xcb_keycode_t> XkbKeyboardMap::keycodeOf(std::uint32_t virtualKeyCode) const {
  assertMainThread();
  const auto name = xkbKeyName(virtualKeyCode);
  if (!name) return std::nullopt;
  const xkb_keycode_t keycode = xkb_keymap_key_by_name(keymap_.get(), std::string(*name).c_str());
  if (keycode == XKB_KEYCODE_INVALID || keycode > 255) return std::nullopt;
  return static_cast<xcb_keycode_t>(keycode);
}

std::optional<std::uint32_t> XkbKeyboardMap::virtualKeyCode(NativeKeycode keycode) const {
  assertMainThread();
  const char* name = xkb_keymap_key_get_name(keymap_.get(), keycode);
  if (!name) return std::nullopt;
  return platform::virtualKeyCode(name);
}

std::string XkbKeyboardMap::keyText(std::uint32_t virtualKeyCode) const {
  assertMainThread();
  const auto keycode = keycodeOf(virtualKeyCode);
  if (!keycode) return {};
  return utf8Of(firstKeysym(*keycode, xkb_state_key_get_layout(state_.get(), *keycode)));
}

Subscription XkbKeyboardMap::observeLayoutChanges(std::function<void()> observer) const {
  assertMainThread();
  return layouts_.observe([observer = std::move(observer)](const std::uint64_t&) { observer(); });
}

Subscription XkbKeyboardMap::observeKeymapChanges(std::function<void()> observer) const {
  assertMainThread();
  return keymaps_.observe([observer = std::move(observer)](const std::uint64_t&) { observer(); });
}

std::optional<std::uint16_t> XkbKeyboardMap::xMask(std::uint32_t carbonModifiers) const {
  assertMainThread();
  std::uint16_t mask = 0;
  if (carbonModifiers & CarbonModifier::shift) mask |= XCB_MOD_MASK_SHIFT;
  if (carbonModifiers & CarbonModifier::control) mask |= XCB_MOD_MASK_CONTROL;
  if (carbonModifiers & CarbonModifier::option) {
    if (!masks_.alt) return std::nullopt;
    mask |= masks_.alt;
  }
  if (carbonModifiers & CarbonModifier::command) {
    if (!masks_.super) return std::nullopt;
    mask |= masks_.super;
  }
  return mask;
}

XkbKeyboardMap::KeyRole XkbKeyboardMap::role(xcb_keycode_t keycode) const {
  assertMainThread();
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
      return isModifierKeysym(keysym) ? KeyRole::otherModifier : KeyRole::ordinary;
  }
}

std::optional<xcb_keycode_t> XkbKeyboardMap::keycodeTyping(xkb_keysym_t keysym) const {
  assertMainThread();
  const xkb_keycode_t first = xkb_keymap_min_keycode(keymap_.get());
  const xkb_keycode_t last = std::min<xkb_keycode_t>(xkb_keymap_max_keycode(keymap_.get()), 255);
  const xkb_layout_index_t active = xkb_state_serialize_layout(state_.get(), XKB_STATE_LAYOUT_EFFECTIVE);
  const xkb_layout_index_t layouts = xkb_keymap_num_layouts(keymap_.get());
  for (xkb_layout_index_t step = 0; step < layouts; ++step) {
    const xkb_layout_index_t layout = (active + step) % layouts;
    for (xkb_keycode_t keycode = first; keycode <= last; ++keycode) {
      if (layout < xkb_keymap_num_layouts_for_key(keymap_.get(), keycode) &&
          firstKeysym(static_cast<xcb_keycode_t>(keycode), layout) == keysym)
        return static_cast<xcb_keycode_t>(keycode);
    }
  }
  return std::nullopt;
}

}  // namespace quellmar::platform
