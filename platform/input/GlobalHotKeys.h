#pragma once

#include <cstdint>
#include <expected>
#include <functional>

namespace quellmar::platform {

// Status codes of hot-key calls and handlers, the original's values.
using HotKeyStatus = std::int32_t;
namespace HotKeyStatusCode {
inline constexpr HotKeyStatus noError = 0;
// A handler answers this for a press that is not its own; the press goes on
// to the next handler.
inline constexpr HotKeyStatus eventNotHandled = -9874;
// The combination is held already, by this process or another client.
inline constexpr HotKeyStatus hotKeyExists = -9878;
// The combination names no key of this keyboard.
inline constexpr HotKeyStatus hotKeyInvalid = -9879;
// The display server went away.
inline constexpr HotKeyStatus connectionLost = -9880;
}  // namespace HotKeyStatusCode

// What a registered combination reports when pressed.
struct HotKeyId {
  std::uint32_t signature = 0;
  std::uint32_t id = 0;

  friend bool operator==(const HotKeyId&, const HotKeyId&) = default;
};

enum class HotKeyRef : std::uint64_t {};
enum class HotKeyHandlerRef : std::uint64_t {};

// System-wide key combinations that reach this application whichever window
// has the keyboard. A press runs the installed handlers, the most recently
// installed first, until one answers other than eventNotHandled; each
// physical press runs the chain once (auto-repeat does not), on X11 when its
// key is released and the keyboard is the focused application's again.
// Main thread only: handlers run there.
class GlobalHotKeys {
 public:
  using Handler = std::function<HotKeyStatus(const HotKeyId&)>;

  GlobalHotKeys(const GlobalHotKeys&) = delete;
  GlobalHotKeys& operator=(const GlobalHotKeys&) = delete;
  virtual ~GlobalHotKeys() = default;

  virtual std::expected<HotKeyHandlerRef, HotKeyStatus> installHandler(Handler handler) = 0;
  virtual void removeHandler(HotKeyHandlerRef handler) = 0;

  // Takes the combination of a virtual key code and Carbon modifier bits for
  // this process; refused with hotKeyExists while anyone (this process too)
  // holds it.
  virtual std::expected<HotKeyRef, HotKeyStatus> registerHotKey(std::uint32_t virtualKeyCode,
                                                                std::uint32_t modifiers, HotKeyId id) = 0;
  virtual void unregisterHotKey(HotKeyRef hotKey) = 0;

 protected:
  GlobalHotKeys() = default;
};

}  // namespace quellmar::platform
