#pragma once

// Pictures of the screen during a run, for the Wayland tests that look at
// what a run shows.
#include <QImage>
#include <QRect>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "WaylandSession.h"

namespace quellmar::testing {

namespace fs = std::filesystem;

// Pictures of the whole screen, one after another from a thread of its
// own, until stopped.
class ScreenFilm {
 public:
  explicit ScreenFilm(fs::path folder) : folder_(std::move(folder)) {
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    thread_ = std::thread([this] {
      for (int frame = 0; !stopped_ && frame < 300; ++frame) {
        const auto path = folder_ / ("frame-" + std::to_string(frame) + ".png");
        if (saveWaylandScreenshot(path.string())) frames_.push_back(path);
      }
    });
  }
  ~ScreenFilm() { stop(); }

  const std::vector<fs::path>& stop() {
    stopped_ = true;
    if (thread_.joinable()) thread_.join();
    return frames_;
  }

 private:
  fs::path folder_;
  std::atomic<bool> stopped_ = false;
  std::vector<fs::path> frames_;
  std::thread thread_;
};

// How many pixels of `shown` differ from `plain`, in `area` when given.
inline int changedPixels(const QImage& shown, const QImage& plain, QRect area = {}) {
  if (shown.size() != plain.size()) return 0;
  area = area.isNull() ? shown.rect() : area & shown.rect();
  int changed = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) changed += shown.pixel(x, y) != plain.pixel(x, y);
  return changed;
}

// Where the test's pictures of `name` go.
inline fs::path pictureFolder(const std::string& name) {
  const char* screenshots = std::getenv("QUELLMAR_SCREENSHOTS");
  return fs::path(screenshots && *screenshots ? screenshots : fs::temp_directory_path().c_str()) / name;
}

}  // namespace quellmar::testing
