#pragma once

#include <wayland-client.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quellmar::platform {

template <class T, void (*destroy)(T*)>
struct WaylandDeleter {
  void operator()(T* object) const {
    if (object) destroy(object);
  }
};
// A Wayland object (or the display) destroyed with its owner.
template <class T, void (*destroy)(T*)>
using WaylandOwned = std::unique_ptr<T, WaylandDeleter<T, destroy>>;
using WaylandDisplayPtr = WaylandOwned<wl_display, wl_display_disconnect>;

// Dispatches until `done` or until `limit` has passed, never blocking longer;
// false when the limit passed or the connection failed.
bool dispatchUntil(wl_display* display, const bool& done, std::chrono::milliseconds limit);

// Waits, at most `limit`, until the compositor has handled every request
// sent so far and its answers have been dispatched.
bool roundtrip(wl_display* display, std::chrono::milliseconds limit);

// The text of a keymap a wl_keyboard sent (its keymap event), without the
// closing NUL; none in another format or when it cannot be read. Closes `fd`.
std::optional<std::string> readKeymapText(std::uint32_t format, std::int32_t fd, std::uint32_t size);

// A global the registry announced.
struct WaylandGlobal {
  std::uint32_t name = 0;
  std::uint32_t version = 0;
};

// Binds `global` at the lower of its version and `highest`.
template <class T>
T* bindGlobal(wl_registry* registry, const WaylandGlobal& global, const wl_interface& interface,
              std::uint32_t highest) {
  const auto version = global.version < highest ? global.version : highest;
  return static_cast<T*>(wl_registry_bind(registry, global.name, &interface, version));
}

}  // namespace quellmar::platform
