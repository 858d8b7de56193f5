/*
 * Holds the server's keymap, its state and the modifier masks, and answers key lookups from them.
 * Creation loads all three, selects the XKB events and registers handle, so layout_ is filled
 * before a caller can get the object, and lookups read it without a check. Keymap events load
 * everything again, while state events update the existing layout in place. Two counters carry the
 * changes to observers: a reload raises both, a state update at most the layout one.
 */
#include "platform/input/linux/XkbKeyboardMap.h"

#include "platform/concurrency/MainThread.h"
#include "platform/input/linux/XcbXkb.h"
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon-x11.h>

#include <utility>

#include "platform/input/ModifierBits.h"
#include "platform/log/Logger.h"

namespace quellmar::platform {
namespace {

// All XKB events share one event code, and the second byte tells which it is. That byte is read
// through any before state may be used.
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
  // The affect fields name the bits to change and the details fields their new values; equal
  // values switch all the named bits on. Map parts are not in this struct but go as arguments of
  // the request.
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
  // The object stays at its address when the unique pointer is handed to the caller, so the
  // listener can hold a raw pointer.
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
  // Replaced once both parts exist, so a failed load leaves the previous layout in use.
  layout_.emplace(std::move(keymap), std::move(state));
  // Must follow the new layout, since the masks are found by looking up keysyms in it.
  readModifierMasks();
  connection_.scheduleDrain();
  return true;
}

void XkbKeyboardMap::readModifierMasks() {
  xcb_connection_t* c = connection_.get();
  const auto reply = replyOf<xcb_get_modifier_mapping_reply_t>(c, xcb_get_modifier_mapping_reply,
                                                               xcb_get_modifier_mapping(c));
  // Reset before the reply is checked: without one the masks stay 0, and xMask then refuses option
  // and command rather than using old bits.
  masks_ = {};
  if (!reply) return;
  const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(reply.get());
  const int perModifier = reply->keycodes_per_modifier;
  for (int modifier = 0; modifier < 8; ++modifier) {
    // The rows stand for Shift, Lock, Control and Mod1 to Mod5, in the order of the mask bits: row
    // 6 is Mod4, with mask 1 << 6 = 64.
    const auto mask = static_cast<std::uint16_t>(1u << modifier);
    for (int i = 0; i < perModifier; ++i) {
      // The table is flat, one row per modifier: with 4 keycodes per modifier, the keys of Mod1,
      // row 3, are entries 12 to 15.
      const xcb_keycode_t keycode = keycodes[modifier * perModifier + i];
      // Rows are padded with 0 where a modifier has fewer keys.
      if (!keycode) continue;
      // X has fixed bits for Shift, Lock and Control, but Alt, Super and Num Lock sit on whichever
      // of Mod1 to Mod5 the keymap gives them, so they are recognised by their keysyms.
      switch (layout_->firstKeysym(keycode, 0)) {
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
      // On failure neither counter moves, so observers are not called for a keymap that was not
      // replaced.
      if (!load()) {
        Logger::app().error("Could not read the new keyboard layout");
        return;
      }
      // The number is a change signal and no more: the wrappers in the observe methods drop it.
      // This counter goes first so that keymap observers run before layout observers.
      keymaps_.set(keymaps_.get() + 1);
      layouts_.set(layouts_.get() + 1);
      break;
    case XCB_XKB_STATE_NOTIFY:
      // The base and latched groups are signed in the event, hence the casts; the locked group is
      // unsigned already.
      if (layout_->updateState(xkb.state.baseMods, xkb.state.latchedMods, xkb.state.lockedMods,
                               static_cast<xkb_layout_index_t>(xkb.state.baseGroup),
                               static_cast<xkb_layout_index_t>(xkb.state.latchedGroup), xkb.state.lockedGroup))
        layouts_.set(layouts_.get() + 1);
      break;
    default:
      break;
  }
}

std::optional<xcb_keycode_t> XkbKeyboardMap::keycodeOf(std::uint32_t virtualKeyCode) const {
  assertMainThread();
  const auto keycode = layout_->keycodeOf(virtualKeyCode);
  // xkbcommon keycodes are 32 bits wide, X ones 8: without the limit, 300 would be cut to 44,
  // which is another key.
  if (!keycode || *keycode > 255) return std::nullopt;
  return static_cast<xcb_keycode_t>(*keycode);
}

std::optional<std::uint32_t> XkbKeyboardMap::virtualKeyCode(NativeKeycode keycode) const {
  assertMainThread();
  return layout_->virtualKeyCode(keycode);
}

std::optional<NativeKeycode> XkbKeyboardMap::nativeKeycode(std::uint32_t virtualKeyCode) const {
  // Takes the thread check and the limit of 255 from keycodeOf.
  return keycodeOf(virtualKeyCode);
}

std::string XkbKeyboardMap::keyText(std::uint32_t virtualKeyCode) const {
  assertMainThread();
  return layout_->keyText(virtualKeyCode);
}

std::string XkbKeyboardMap::keySymbolName(std::uint32_t virtualKeyCode) const {
  assertMainThread();
  return layout_->keySymbolName(virtualKeyCode);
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
    // Leaving the bit out instead would turn Ctrl+Option+K into Ctrl+K. With Alt on Mod1, shift
    // and option together give 1 | 8 = 9.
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
  return layout_->role(keycode);
}

std::optional<xcb_keycode_t> XkbKeyboardMap::keycodeTyping(xkb_keysym_t keysym) const {
  assertMainThread();
  // 255 is the highest X keycode, and the cast below relies on the search keeping to it.
  const auto keycode = layout_->keycodeTyping(keysym, 255);
  if (!keycode) return std::nullopt;
  return static_cast<xcb_keycode_t>(*keycode);
}

}  // namespace quellmar::platform
