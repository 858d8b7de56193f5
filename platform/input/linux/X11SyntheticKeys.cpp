/*
 * Types a chord by sending XTEST key events over the shared connection. All keycodes are looked up
 * first, so a character or modifier without a key fails before anything is sent. Then the
 * modifiers that are down are released, the chord is pressed, and its modifiers are released in
 * reverse order. A last round trip confirms the whole sequence.
 */
#include "platform/input/linux/X11SyntheticKeys.h"

#include <xcb/xtest.h>

#include <vector>

#include "platform/concurrency/MainThread.h"
#include "platform/input/linux/ChordKeysyms.h"

namespace quellmar::platform {
namespace {

bool fakeKey(xcb_connection_t* c, std::uint8_t type, xcb_keycode_t keycode) {
  XcbPtr<xcb_generic_error_t> error(
      xcb_request_check(c, xcb_test_fake_input_checked(c, type, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0)));
  return !error;
}

}  // namespace

std::expected<void, SyntheticKeyError> X11SyntheticKeys::press(const KeyChord& chord) {
  assertMainThread();
  if (connection_.isLost()) return std::unexpected(SyntheticKeyError::notSent);
  const auto key = keyboard_.keycodeTyping(xkb_utf32_to_keysym(chord.character));
  std::vector<xcb_keycode_t> modifiers;
  for (const auto keysym : modifierKeysyms(chord.modifiers)) {
    const auto modifier = keyboard_.keycodeTyping(keysym);
    if (!modifier) return std::unexpected(SyntheticKeyError::noKeyForCharacter);
    modifiers.push_back(*modifier);
  }
  if (!key) return std::unexpected(SyntheticKeyError::noKeyForCharacter);

  xcb_connection_t* c = connection_.get();
  // The user's modifiers would turn Ctrl+V into Ctrl+Alt+V: let them go, and
  // leave them up, since a key pressed again would outlast the real one.
  const auto down = replyOf<xcb_query_keymap_reply_t>(c, xcb_query_keymap_reply, xcb_query_keymap(c));
  // Without a reply sent starts out false, which keeps the loop from reading a null key state.
  bool sent = down != nullptr;
  for (int keycode = 8; sent && keycode < 256; ++keycode) {
    const auto code = static_cast<xcb_keycode_t>(keycode);
    const bool held = down->keys[keycode / 8] & (1u << (keycode % 8));
    if (held && keyboard_.role(code) != XkbKeyboardMap::KeyRole::ordinary) sent = fakeKey(c, XCB_KEY_RELEASE, code);
  }
  // From the first failure on, nothing more is pressed. The release loop below calls fakeKey
  // before it looks at sent, so an earlier failure cannot skip a release.
  for (const xcb_keycode_t modifier : modifiers) sent = sent && fakeKey(c, XCB_KEY_PRESS, modifier);
  sent = sent && fakeKey(c, XCB_KEY_PRESS, *key) && fakeKey(c, XCB_KEY_RELEASE, *key);
  // Whatever failed, no modifier of ours stays down.
  for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier)
    sent = fakeKey(c, XCB_KEY_RELEASE, *modifier) && sent;
  connection_.scheduleDrain();
  // The round trip also catches a connection that broke on the way, where a check may come back
  // without an error.
  if (!sent || !connection_.sync()) return std::unexpected(SyntheticKeyError::notSent);
  return {};
}

}  // namespace quellmar::platform
