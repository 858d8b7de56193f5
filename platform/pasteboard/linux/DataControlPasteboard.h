#pragma once

#include "platform/pasteboard/linux/SelectionPasteboard.h"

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
class DataControlSelection;
class DataControlPasteboard final : public SelectionPasteboard<DataControlSelection> {
 public:
  // Fails, described, without a Wayland display, without data control or
  // without a seat.
  static std::expected<std::unique_ptr<DataControlPasteboard>, std::string> create();
  ~DataControlPasteboard() override;

 private:
  using SelectionPasteboard::SelectionPasteboard;
};
extern template class SelectionPasteboard<DataControlSelection>;

}  // namespace quellmar::platform
