// The overlay as the user sees it during a run of the executable on each
// Wayland desktop: the compositor draws it over the line being corrected,
// inside the field's window wherever that window lies, while the field
// keeps the keyboard and ends with exactly the corrected text.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QImage>
#include <QRect>
#include <QString>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "CommandOutput.h"
#include "ScreenFilm.h"
#include "WaylandDesktop.h"
#include "platform/gnomeshell/linux/QuellmarShellExtension.h"
#include "WaylandSession.h"

namespace quellmar {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// Where `shown` has the overlay's tint (its blue band, its green
// highlight) over what `plain` shows white or grey: how many pixels, and
// the box around them.
struct Tint {
  int pixels = 0;
  QRect box;
};

Tint tintOver(const QImage& shown, const QImage& plain, QRect area = {}) {
  Tint tint;
  if (shown.size() != plain.size()) return tint;
  area = area.isNull() ? shown.rect() : area & shown.rect();
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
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

// A desktop whose tests film a correction of "see you tomorow".
class FilmedDesktop : public WaylandDesktop {
 protected:
  struct FilmedRun {
    std::vector<fs::path> frames;
    // The screen after the run; null when it could not be taken.
    QImage after;
  };

  // Corrects the focused field of `host` with the screen filmed into
  // `folder`, and checks it ends with exactly the corrected text.
  static FilmedRun correctOnFilm(FieldHost& host, const fs::path& folder) {
    ScreenFilm film(folder);
    EXPECT_EQ(quellmarWith("--correct"), 0);
    EXPECT_TRUE(fieldShows(host, u"see you tomorrow", 16)) << describe(host);
    waitOutTheRun();
    FilmedRun run{film.stop(), {}};
    const auto afterPath = folder / "after-the-run.png";
    if (saveWaylandScreenshot(afterPath.string())) run.after = QImage(QString::fromStdString(afterPath.string()));
    return run;
  }
};

class WaylandOverlay : public FilmedDesktop, public ::testing::WithParamInterface<Toolkit> {};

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

  const fs::path folder = pictureFolder(std::string("overlay-") + toolkitName(GetParam()));
  const auto [frames, plain] = correctOnFilm(*host, folder);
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

// GNOME without Quellmar for GNOME Shell, as its users get it: corrections
// without an overlay, and for the cancel key a Cancel button on a notice
// the shell draws, which leaves the keyboard with the field.
class GnomeWithoutShellExtension : public FilmedDesktop {
 protected:
  void SetUp() override {
    FilmedDesktop::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const bool extensionRuns =
        QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("dev.kestrov.quellmar.Shell"));
    if (waylandCompositor() != Compositor::gnome || extensionRuns)
      GTEST_SKIP() << "needs GNOME without Quellmar for GNOME Shell";
  }
};

TEST_F(GnomeWithoutShellExtension, CorrectsWithNoOverlayAndOffersCancelOnTheShellsNoticeWithoutTakingTheFocus) {
  const auto host = startHost(Toolkit::gtk3);
  ASSERT_TRUE(host);
  typeAtEnd(*host, "see you tomorow", u"see you tomorow");
  const auto frame = waylandWindowFrame(host->pid());
  ASSERT_TRUE(frame);

  const fs::path folder = pictureFolder("notice");
  const auto [frames, plain] = correctOnFilm(*host, folder);
  ASSERT_FALSE(plain.isNull());

  // No overlay over the window; the picture that differs most (the notice
  // showing) kept as notice.png.
  const QRect window(frame->x, frame->y, frame->width, frame->height);
  int mostChanged = 0;
  fs::path shown;
  for (const auto& path : frames) {
    const QImage picture(QString::fromStdString(path.string()));
    EXPECT_LT(tintOver(picture, plain, window).pixels, 20) << path << " shows an overlay";
    if (const int changed = changedPixels(picture, plain); changed > mostChanged) {
      mostChanged = changed;
      shown = path;
    }
  }
  if (!shown.empty()) fs::copy_file(shown, folder / "notice.png", fs::copy_options::overwrite_existing);
  for (const auto& path : frames) fs::remove(path);

  // The shell showed the run's notice with its button, critical so that it
  // stays until the run ends even where banners are off.
  const auto notices = gnomeShellNotices();
  ASSERT_TRUE(notices);
  const auto shownNotices = nlohmann::json::parse(*notices, nullptr, false);
  ASSERT_TRUE(shownNotices.is_array()) << *notices;
  const auto correcting = std::ranges::find_if(shownNotices, [](const nlohmann::json& notice) {
    return notice.value("title", "") == "Quellmar" && notice.value("body", "") == "Correcting\u2026";
  });
  ASSERT_NE(correcting, shownNotices.end()) << *notices;
  EXPECT_EQ((*correcting)["buttons"], nlohmann::json::array({"Cancel"}));
  EXPECT_EQ((*correcting).value("urgency", 0), 3) << "critical";
  EXPECT_TRUE((*correcting).value("shown", false)) << "a banner, even where banners are off";

  EXPECT_EQ(waylandFrontProcess(), host->pid()) << "the notice took no focus";
  EXPECT_TRUE(fieldShows(*host, u"see you tomorrow", 16)) << describe(*host);
}

// What the setup window's "Install Quellmar for GNOME Shell" does in a
// running GNOME Shell: the user's copy, enabled as GNOME enables one; the
// shell loads no extension new to it until the next login, which the
// window then says.
TEST_F(GnomeWithoutShellExtension, AnInstallEnablesItForTheNextLoginAsTheShellLoadsNoNewOneLive) {
  using Extension = platform::QuellmarShellExtension;
  ASSERT_EQ(Extension::state(QDBusConnection::sessionBus()), Extension::State::notInstalled);
  const auto installed = Extension::install(QUELLMAR_SHELL_EXTENSION);
  ASSERT_TRUE(installed) << installed.error();
  EXPECT_TRUE(fs::exists(Extension::userFolder() / "metadata.json"));
  const auto enabled = commandOutput("gsettings get org.gnome.shell enabled-extensions");
  EXPECT_NE(enabled.find("quellmar@kestrov.dev"), std::string::npos) << enabled;
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_EQ(Extension::state(QDBusConnection::sessionBus()), Extension::State::waitingForLogin)
      << "GNOME Shell 43 took up a new extension without a login";
}

}  // namespace
}  // namespace quellmar
