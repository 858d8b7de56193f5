#pragma once

#include "platform/display/ScreenPicture.h"

#include <expected>
#include <memory>
#include <string>

namespace quellmar::platform {

// The picture as a layer surface (zwlr_layer_shell_v1, KDE and wlroots) on
// a Wayland connection of its own, driven from the Qt event loop: on the
// overlay layer of the output that shows most of it, placed by its margins
// from that output's corner, with an empty input region and no keyboard
// interactivity, so that clicks pass through and the focus stays.
class LayerShellPicture final : public ScreenPicture {
 public:
  // Fails, described, without a Wayland display or without a layer shell.
  static std::expected<std::unique_ptr<LayerShellPicture>, std::string> create();
  ~LayerShellPicture() override;

  double scaleAt(const Rect& frame) override;
  void show(const Rect& frame, Picture picture) override;
  void hide() override;
  bool isBusy() const override;

  struct Connection;

 private:
  explicit LayerShellPicture(std::unique_ptr<Connection> connection);

  std::unique_ptr<Connection> connection_;
};

}  // namespace quellmar::platform
