#pragma once

#include "platform/display/ScreenPicture.h"

#include <QByteArray>

#include <chrono>
#include <memory>
#include <optional>

namespace quellmar::platform {

// The picture drawn by GNOME Shell, through Quellmar's extension, as an
// actor above every window that takes no input. One picture travels at a
// time; the newest waits for the last one's answer.
class GnomeShellPicture final : public ScreenPicture {
 public:
  static constexpr std::chrono::milliseconds timeout{1000};

  double scaleAt(const Rect&) override { return 1; }
  void show(const Rect& frame, Picture picture) override;
  void hide() override;
  bool isBusy() const override { return waiting_.has_value(); }

 private:
  struct Waiting {
    Rect frame;
    Picture picture;
  };
  void send(Waiting shown);
  void answered(bool failed);

  bool travelling_ = false;
  bool failing_ = false;
  std::optional<Waiting> waiting_;
  std::shared_ptr<GnomeShellPicture*> self_ = std::make_shared<GnomeShellPicture*>(this);
};

}  // namespace quellmar::platform
