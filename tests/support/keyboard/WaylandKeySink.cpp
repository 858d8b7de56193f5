/*
 * Types on a Wayland compositor through zwp_virtual_keyboard_v1 where it is offered, otherwise
 * through KWin's fake input. The factory connects, collects the globals in a round trip and builds
 * a "us" keymap; the sink then indexes that keymap by keysym and must be plugged in before it
 * sends. Each stroke is looked up in the index, given a Shift if its character needs one, and sent
 * as an evdev code. The keys held down are remembered between calls, so a modifier pressed by one
 * command still counts in the next.
 */
#include "WaylandKeySink.h"

#include <fake-input-client.h>
#include <virtual-keyboard-unstable-v1-client.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>
#include <thread>
#include <utility>

namespace quellmar::testing {

namespace {

using namespace std::chrono_literals;

// Between two strokes, so that every client sees them in their own frames.
constexpr auto strokePause = 4ms;

// Milliseconds from a steady clock, cut to the protocol's 32 bits, so the value wraps after about
// 49.7 days. Its starting point has no meaning; just the differences count.
std::uint32_t nowMilliseconds() {
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

// Filled in by the registry callback; a member stays null when the compositor does not offer that
// global.
struct Globals {
  wl_seat* seat = nullptr;
  zwp_virtual_keyboard_manager_v1* virtualKeyboards = nullptr;
  org_kde_kwin_fake_input* fakeInput = nullptr;
};

// Runs once per global during the factory's round trip and binds the ones of use. The first seat
// wins. Fake input is taken from version 4 on, as its keyboard_key request does not exist before
// that.
void announced(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
  auto& globals = *static_cast<Globals*>(data);
  if (std::strcmp(interface, wl_seat_interface.name) == 0 && !globals.seat) {
    globals.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
    globals.virtualKeyboards = static_cast<zwp_virtual_keyboard_manager_v1*>(
        wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
  } else if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4) {
    globals.fakeInput = static_cast<org_kde_kwin_fake_input*>(
        wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
  }
}
// Nothing is done here, but libwayland needs a handler for each event that may arrive.
void withdrawn(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener registryListener{announced, withdrawn};

// Where each keysym of the "us" layout lies: its key and whether Shift
// reaches it.
struct KeyPlace {
  xkb_keycode_t keycode = 0;
  bool shifted = false;
};

// Owns the display connection and the xkbcommon objects from construction on, so a sink that fails
// to plug in still cleans them up.
class WaylandKeySink final : public KeySink {
 public:
  WaylandKeySink(wl_display* display, Globals globals, xkb_context* context, xkb_keymap* keymap)
      : display_(display), globals_(globals), context_(context), keymap_(keymap), state_(xkb_state_new(keymap)) {
    const xkb_keycode_t last = xkb_keymap_max_keycode(keymap);
    for (xkb_keycode_t keycode = xkb_keymap_min_keycode(keymap); keycode <= last; ++keycode) {
      // Levels 0 and 1 are the plain and the shifted one; higher levels would need modifiers that
      // send() does not add.
      for (xkb_level_index_t level = 0; level < 2 && level < xkb_keymap_num_levels_for_key(keymap, keycode, 0); ++level) {
        const xkb_keysym_t* keysyms = nullptr;
        const int count = xkb_keymap_key_get_syms_by_level(keymap, keycode, 0, level, &keysyms);
        // try_emplace keeps the first place found, so a keysym on several keys goes to the lowest
        // keycode. On the "us" layout "a" gives keycode 38 unshifted and "A" gives 38 shifted.
        for (int index = 0; index < count; ++index) places_.try_emplace(keysyms[index], KeyPlace{keycode, level == 1});
      }
    }
    shift_ = places_.at(XKB_KEY_Shift_L).keycode;
  }

  ~WaylandKeySink() override {
    // The keyboard is a proxy on the display's connection, so it goes before the disconnect.
    if (keyboard_) zwp_virtual_keyboard_v1_destroy(keyboard_);
    xkb_state_unref(state_);
    xkb_keymap_unref(keymap_);
    xkb_context_unref(context_);
    wl_display_disconnect(display_);
  }

  // Must succeed before send(), because keyboard_ is set here and decides which protocol key()
  // uses. A virtual keyboard has to be given a keymap before its first key.
  bool plugIn(std::string& error) {
    if (globals_.virtualKeyboards) {
      keyboard_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(globals_.virtualKeyboards, globals_.seat);
      char* text = xkb_keymap_get_as_string(keymap_, XKB_KEYMAP_FORMAT_TEXT_V1);
      // The size counts the closing null, which belongs to the keymap text handed over.
      const std::size_t size = std::strlen(text) + 1;
      const int fd = memfd_create("keymap", MFD_CLOEXEC);
      const bool written = fd >= 0 && write(fd, text, size) == static_cast<ssize_t>(size);
      std::free(text);
      if (!written) {
        error = "could not hand the compositor the keymap";
        return false;
      }
      zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, static_cast<std::uint32_t>(size));
      // libwayland duplicated the descriptor when the request was queued, so this copy can be
      // closed.
      close(fd);
    } else {
      org_kde_kwin_fake_input_authenticate(globals_.fakeInput, "Quellmar's test keyboard", "drives the tests' fields");
    }
    // Requests bring no reply of their own; a refusal shows up as a protocol error, which makes
    // the round trip fail.
    if (wl_display_roundtrip(display_) < 0) {
      error = "the compositor refused the keyboard";
      return false;
    }
    return true;
  }

  // "A" goes out as Shift down, 38 down, 38 up, Shift up. A keysym outside the index ends the call
  // with false, after the strokes before it have gone out. The closing round trip makes sure that
  // the compositor has read the rest.
  bool send(const std::vector<KeyStroke>& strokes) override {
    for (const auto& stroke : strokes) {
      const auto place = places_.find(stroke.keysym);
      if (place == places_.end()) return false;
      const xkb_keycode_t keycode = place->second.keycode;
      // A shifted character brings its own Shift, unless the test holds one.
      if (stroke.pressed && place->second.shifted && !held(shift_)) {
        key(shift_, true);
        shiftedBy_ = keycode;
      }
      key(keycode, stroke.pressed);
      // Shift goes up with the key that brought it, even if the release comes in a later call.
      if (!stroke.pressed && shiftedBy_ == keycode) {
        key(shift_, false);
        shiftedBy_ = 0;
      }
    }
    return wl_display_roundtrip(display_) >= 0;
  }

 private:
  bool held(xkb_keycode_t keycode) const {
    for (const auto down : down_)
      if (down == keycode) return true;
    return false;
  }

  void key(xkb_keycode_t keycode, bool pressed) {
    if (pressed) {
      down_.push_back(keycode);
    } else {
      // Removes every entry of the key, so one release undoes repeated presses.
      std::erase(down_, keycode);
    }
    // Evdev codes: the keymap's keycodes less 8.
    const std::uint32_t code = keycode - 8;
    if (keyboard_) {
      zwp_virtual_keyboard_v1_key(keyboard_, nowMilliseconds(), code,
                                  pressed ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
      // The state is updated first so that the modifiers sent next include this key. The virtual
      // keyboard's client must report them itself; the fake input branch sends the bare code.
      xkb_state_update_key(state_, keycode, pressed ? XKB_KEY_DOWN : XKB_KEY_UP);
      zwp_virtual_keyboard_v1_modifiers(keyboard_, xkb_state_serialize_mods(state_, XKB_STATE_MODS_DEPRESSED),
                                        xkb_state_serialize_mods(state_, XKB_STATE_MODS_LATCHED),
                                        xkb_state_serialize_mods(state_, XKB_STATE_MODS_LOCKED),
                                        xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_EFFECTIVE));
    } else {
      org_kde_kwin_fake_input_keyboard_key(globals_.fakeInput, code,
                                           pressed ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    }
    // Without the flush the stroke could sit in the buffer through the pause, and strokes would
    // arrive together.
    wl_display_flush(display_);
    std::this_thread::sleep_for(strokePause);
  }

  wl_display* display_;
  Globals globals_;
  xkb_context* context_;
  xkb_keymap* keymap_;
  xkb_state* state_;
  zwp_virtual_keyboard_v1* keyboard_ = nullptr;
  std::map<xkb_keysym_t, KeyPlace> places_;
  xkb_keycode_t shift_ = 0;
  // Keycode of the key whose press put Shift down in send(); 0 when there is none.
  xkb_keycode_t shiftedBy_ = 0;
  std::vector<xkb_keycode_t> down_;
};

}  // namespace

std::unique_ptr<KeySink> makeWaylandKeySink(std::string& error) {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    error = "no Wayland display";
    return nullptr;
  }
  Globals globals;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registryListener, &globals);
  // The globals are announced as events, so they are known only after this round trip.
  wl_display_roundtrip(display);
  if (!globals.seat || (!globals.virtualKeyboards && !globals.fakeInput)) {
    error = "the compositor offers no seat with zwp_virtual_keyboard_v1 or org_kde_kwin_fake_input";
    wl_display_disconnect(display);
    return nullptr;
  }
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
  xkb_keymap* keymap = context ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
  if (!keymap) {
    error = "xkbcommon could not build the us keymap";
    xkb_context_unref(context);
    wl_display_disconnect(display);
    return nullptr;
  }
  // From here the sink owns the display, context and keymap, so a failed plugIn() needs no cleanup
  // of its own.
  auto sink = std::make_unique<WaylandKeySink>(display, globals, context, keymap);
  if (!sink->plugIn(error)) return nullptr;
  return sink;
}

}  // namespace quellmar::testing
