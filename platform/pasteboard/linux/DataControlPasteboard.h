#pragma once

#include "platform/pasteboard/Pasteboard.h"

#include <expected>
#include <memory>
#include <string>

namespace quellmar::platform {

// The Wayland clipboard through the compositor's data control
// (zwlr_data_control_manager_v1: wlroots desktops and KWin), which reads
// and sets the selection of the first seat without a window or the focus.
// It runs on a connection and a thread of its own, so that what we put on
// the clipboard is served while the main thread is busy. Reads are bounded
// by Pasteboard::typeTimeout and their byte limit. The clipboard holds one
// item; what we set there goes when we quit, unless a clipboard manager
// copied it meanwhile.
class DataControlPasteboard final : public Pasteboard {
 public:
  // Fails, described, without a Wayland display, without data control or
  // without a seat.
  static std::expected<std::unique_ptr<DataControlPasteboard>, std::string> create();
  ~DataControlPasteboard() override;

  asio::awaitable<std::optional<std::vector<std::vector<std::string>>>> itemTypes() override;
  asio::awaitable<std::optional<std::string>> read(std::size_t item, std::string type, std::size_t maxBytes) override;
  asio::awaitable<bool> write(std::vector<PasteboardItemData> items) override;
  asio::awaitable<bool> writeString(std::u16string text) override;
  bool stillHolds(std::u16string_view text) override;
  asio::awaitable<bool> handOver() override;

  class Selection;

 private:
  explicit DataControlPasteboard(std::unique_ptr<Selection> selection);

  std::unique_ptr<Selection> selection_;
  // Main thread only: the text of our last writeString.
  std::optional<std::u16string> written_;
};

}  // namespace quellmar::platform
