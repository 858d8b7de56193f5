#pragma once

#include "platform/display/ScreenPicture.h"

#include <memory>
#include <vector>

namespace quellmar::platform {

// A desktop that records the pictures shown; the test says when it is busy
// and what scale it has. Its record outlives it (a panel owns its picture).
class FakeScreenPicture final : public ScreenPicture {
 public:
  struct Record {
    struct Shown {
      Rect frame;
      Picture picture;
    };
    std::vector<Shown> shown;
    int hides = 0;
    bool busy = false;
    double scale = 1;
  };

  explicit FakeScreenPicture(std::shared_ptr<Record> record) : record_(std::move(record)) {}

  double scaleAt(const Rect&) override { return record_->scale; }
  void show(const Rect& frame, Picture picture) override { record_->shown.push_back({frame, std::move(picture)}); }
  void hide() override { ++record_->hides; }
  bool isBusy() const override { return record_->busy; }

 private:
  std::shared_ptr<Record> record_;
};

}  // namespace quellmar::platform
