// The overlay as the user sees it during a run of the executable on each
// Wayland desktop: the compositor draws it over the line being corrected,
// inside the field's window wherever that window lies, while the field
// keeps the keyboard and ends with exactly the corrected text.
#include <QImage>
#include <QRect>
#include <QString>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "WaylandDesktop.h"
#include "WaylandSession.h"

namespace quellmar {
namespace {

namespace fs = std::filesystem;
using namespace testing;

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

// Where `shown` has the overlay's tint (its blue band, its green
// highlight) over what `plain` shows white or grey: how many pixels, and
// the box around them.
struct Tint {
  int pixels = 0;
  QRect box;
};

Tint tintOver(const QImage& shown, const QImage& plain) {
  Tint tint;
  if (shown.size() != plain.size()) return tint;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) {
      const QRgb over = shown.pixel(x, y), under = plain.pixel(x, y);
      const bool grey = std::abs(qRed(under) - qGreen(under)) < 12 && std::abs(qGreen(under) - qBlue(under)) < 12;
      const bool tinted = qBlue(over) - qRed(over) > 16 || qGreen(over) - qRed(over) > 16;
      if (grey && tinted && over != under) {
        ++tint.pixels;
        tint.box |= QRect(x, y, 1, 1);
      }
    }
  return tint;
}

// The pixels of text (near black) in `area` of `image`.
int darkPixelsIn(const QImage& image, const QRect& area) {
  int dark = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (image.valid(x, y) && qGray(image.pixel(x, y)) < 90) ++dark;
  return dark;
}

class WaylandOverlay : public WaylandDesktop, public ::testing::WithParamInterface<Toolkit> {};

TEST_P(WaylandOverlay, CoversTheCorrectedLineInsideTheFieldsWindowAndTakesNoFocus) {
  // A window beside it first: the field's window does not start at the
  // screen's corner on every desktop, so its place has to come from the
  // compositor.
  const auto beside = startHost(Toolkit::qt);
  ASSERT_TRUE(beside);
  const auto host = startHost(GetParam());
  ASSERT_TRUE(host);
  typeAtEnd(*host, "see you tomorow", u"see you tomorow");
  ASSERT_EQ(waylandFrontProcess(), host->pid());
  const auto frame = waylandWindowFrame(host->pid());
  ASSERT_TRUE(frame) << "the compositor tells where the field's window is";

  const char* screenshots = std::getenv("QUELLMAR_SCREENSHOTS");
  const fs::path folder = fs::path(screenshots && *screenshots ? screenshots : fs::temp_directory_path().c_str()) /
                          (std::string("overlay-") + toolkitName(GetParam()));
  ScreenFilm film(folder);
  ASSERT_EQ(quellmarWith("--correct"), 0);
  EXPECT_TRUE(fieldShows(*host, u"see you tomorrow", 16)) << describe(*host);
  waitOutTheRun();
  const auto& frames = film.stop();
  const auto plainPath = folder / "after-the-run.png";
  ASSERT_TRUE(saveWaylandScreenshot(plainPath.string()));
  const QImage plain(QString::fromStdString(plainPath.string()));
  ASSERT_FALSE(plain.isNull());

  // The picture with the most of the overlay, kept as overlay.png.
  Tint most;
  fs::path shown;
  for (const auto& path : frames) {
    const auto tint = tintOver(QImage(QString::fromStdString(path.string())), plain);
    if (tint.pixels > most.pixels) {
      most = tint;
      shown = path;
    }
  }
  ASSERT_GT(most.pixels, 100) << "none of " << frames.size() << " pictures of the run shows the overlay";
  fs::copy_file(shown, folder / "overlay.png", fs::copy_options::overwrite_existing);
  for (const auto& path : frames) fs::remove(path);
  const QRect window(frame->x, frame->y, frame->width, frame->height);
  EXPECT_TRUE(window.contains(most.box)) << "the overlay at (" << most.box.x() << ", " << most.box.y() << ") "
                                         << most.box.width() << "x" << most.box.height()
                                         << " lies in the field's window at (" << frame->x << ", " << frame->y << ") "
                                         << frame->width << "x" << frame->height;
  EXPECT_LE(most.box.height(), 60) << "over the one line, not the window";
  EXPECT_GE(most.box.width(), 40) << "over the words";
  EXPECT_GE(darkPixelsIn(plain, most.box), 40) << "the text lies under the overlay, not beside it";

  EXPECT_EQ(waylandFrontProcess(), host->pid()) << "the overlay took no focus";
  EXPECT_TRUE(fieldShows(*host, u"see you tomorrow", 16)) << describe(*host);
}

INSTANTIATE_TEST_SUITE_P(Toolkits, WaylandOverlay, ::testing::Values(Toolkit::gtk3, Toolkit::qt),
                         [](const auto& info) { return std::string(toolkitName(info.param)); });

}  // namespace
}  // namespace quellmar
