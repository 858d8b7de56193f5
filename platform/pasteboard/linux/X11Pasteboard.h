#pragma once

#include "platform/pasteboard/linux/SelectionPasteboard.h"

#include <expected>
#include <memory>
#include <string>

namespace quellmar::platform {

// The X CLIPBOARD selection (never PRIMARY), owned and read on an X
// connection and a thread of its own: the selection is served, and other
// owners are asked, while the main thread is busy. Reads are bounded by
// Pasteboard::typeTimeout and their byte limit, INCR transfers included;
// what we own is served by type, in INCR chunks when large. At quit a
// clipboard manager (freedesktop's SAVE_TARGETS) is given what we own;
// without one, it goes with us.
class X11Selection;
class X11Pasteboard final : public SelectionPasteboard<X11Selection> {
 public:
  // Fails, described, without DISPLAY, on Wayland, or when the display
  // cannot be opened.
  static std::expected<std::unique_ptr<X11Pasteboard>, std::string> create();
  ~X11Pasteboard() override;

 private:
  using SelectionPasteboard::SelectionPasteboard;
};
extern template class SelectionPasteboard<X11Selection>;

}  // namespace quellmar::platform
