// Quellmar's messages on each Wayland desktop, where a window of its own
// would take the keyboard from the field: on a layer surface the
// compositor draws (sway, KWin) or in a notice of GNOME Shell's.
#include <QImage>
#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <thread>

#include "ScreenFilm.h"
#include "WaylandDesktop.h"
#include "WaylandSession.h"

namespace quellmar {
namespace {

using namespace testing;
using namespace std::chrono_literals;

class WaylandMessage : public WaylandDesktop {};

TEST_F(WaylandMessage, ShowsWithoutAWindowOfItsOwnAndLeavesTheFocusWithTheField) {
  // A field longer than Quellmar corrects: the run ends with a message.
  const std::u16string text(8001, u'a');
  auto started = FieldHost::start({Toolkit::gtk3, FieldKind::entry, text});
  ASSERT_TRUE(started) << started.error();
  const auto host = std::move(*started);
  ASSERT_EQ(waylandFrontProcess(), host->pid());
  const std::string message = "That field is too long to correct (8001 characters).";

  const auto folder = pictureFolder("message");
  ScreenFilm film(folder);
  ASSERT_EQ(quellmarWith("--correct"), 0);
  std::this_thread::sleep_for(1500ms);
  const auto& frames = film.stop();
  const auto own = waylandWindowFrame(runningQuellmar().pid());
  EXPECT_FALSE(own) << "Quellmar mapped a window of its own at (" << own->x << ", " << own->y << ") " << own->width
                    << "x" << own->height;
  EXPECT_EQ(waylandFrontProcess(), host->pid()) << "the message took the focus";

  if (waylandCompositor() == Compositor::gnome) {
    const auto notices = nlohmann::json::parse(gnomeShellNotices().value_or(""), nullptr, false);
    ASSERT_TRUE(notices.is_array());
    EXPECT_TRUE(std::ranges::any_of(notices, [&](const nlohmann::json& notice) {
      return notice.value("title", "") == "Quellmar" && notice.value("body", "") == message;
    })) << notices.dump();
  } else {
    // The panel at the top right corner, 4 s long: a picture of the run
    // shows it there, one after it does not.
    std::this_thread::sleep_for(4s);
    const auto plainPath = folder / "after-the-message.png";
    ASSERT_TRUE(saveWaylandScreenshot(plainPath.string()));
    const QImage plain(QString::fromStdString(plainPath.string()));
    ASSERT_FALSE(plain.isNull());
    const QRect corner(plain.width() * 3 / 4, 0, plain.width() / 4, plain.height() / 6);
    int most = 0;
    fs::path shown;
    for (const auto& path : frames)
      if (const int changed = changedPixels(QImage(QString::fromStdString(path.string())), plain, corner); changed > most) {
        most = changed;
        shown = path;
      }
    ASSERT_GT(most, 2000) << "none of " << frames.size() << " pictures shows the message at the top right";
    fs::copy_file(shown, folder / "message.png", fs::copy_options::overwrite_existing);
  }
  for (const auto& path : frames) fs::remove(path);
  EXPECT_TRUE(host->state() && host->state()->text == text) << "the field is left as it was";
}

}  // namespace
}  // namespace quellmar
