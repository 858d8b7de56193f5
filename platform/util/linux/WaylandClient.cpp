/*
 * Waits for Wayland events with a time limit, where libwayland's own roundtrip would block without
 * one. roundtrip() hands dispatchUntil() a flag that its listener sets while events are
 * dispatched. A separate helper copies a keymap out of the descriptor it came in.
 */
#include "platform/util/linux/WaylandClient.h"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

namespace quellmar::platform {
namespace {

void answered(void* done, wl_callback*, std::uint32_t) { *static_cast<bool*>(done) = true; }
constexpr wl_callback_listener syncListener{answered};

}  // namespace

bool dispatchUntil(wl_display* display, const bool& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done) {
    // Preparing a read fails while events are queued, so those are dispatched first.
    while (wl_display_prepare_read(display) != 0)
      if (wl_display_dispatch_pending(display) < 0) return false;
    // The dispatch above may have set `done`. A prepared read must be either carried out or
    // cancelled.
    if (done) {
      wl_display_cancel_read(display);
      break;
    }
    // Requests still in the buffer have to go out, or the compositor would have nothing to answer.
    wl_display_flush(display);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd socket{wl_display_get_fd(display), POLLIN, 0};
    if (left.count() <= 0 || poll(&socket, 1, static_cast<int>(left.count())) <= 0) {
      wl_display_cancel_read(display);
      return false;
    }
    if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0) return false;
  }
  return true;
}

bool roundtrip(wl_display* display, std::chrono::milliseconds limit) {
  bool done = false;
  // Destroyed on return, also after a timeout, so a late answer cannot write to `done`, which is
  // gone by then.
  const WaylandOwned<wl_callback, wl_callback_destroy> sync(wl_display_sync(display));
  wl_callback_add_listener(sync.get(), &syncListener, &done);
  return dispatchUntil(display, done, limit);
}

std::optional<std::string> readKeymapText(std::uint32_t format, std::int32_t fd, std::uint32_t size) {
  std::optional<std::string> text;
  if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped != MAP_FAILED) {
      const auto* start = static_cast<const char*>(mapped);
      // Stops at the NUL, or at `size` when there is none.
      text.emplace(start, strnlen(start, size));
      munmap(mapped, size);
    }
  }
  close(fd);
  return text;
}

}  // namespace quellmar::platform
