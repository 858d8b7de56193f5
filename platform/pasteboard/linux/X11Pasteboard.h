#pragma once

#include "platform/pasteboard/Pasteboard.h"

#include <atomic>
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
class X11Pasteboard final : public Pasteboard {
 public:
  // Fails, described, without DISPLAY, on Wayland, or when the display
  // cannot be opened.
  static std::expected<std::unique_ptr<X11Pasteboard>, std::string> create();
  ~X11Pasteboard() override;

  asio::awaitable<std::optional<std::vector<std::vector<std::string>>>> itemTypes() override;
  asio::awaitable<std::optional<std::string>> read(std::size_t item, std::string type, std::size_t maxBytes) override;
  asio::awaitable<bool> write(std::vector<PasteboardItemData> items) override;
  asio::awaitable<bool> writeString(std::u16string text) override;
  bool stillHolds(std::u16string_view text) override;
  asio::awaitable<bool> handOver() override;

 private:
  class Selection;
  explicit X11Pasteboard(std::unique_ptr<Selection> selection);

  std::unique_ptr<Selection> selection_;
  // Main thread only: the text of our last writeString.
  std::optional<std::u16string> written_;
};

}  // namespace quellmar::platform
