// The overlay over real GTK 3 fields of other processes, placed by the
// rectangles the field reader traces, on a desktop of two monitors, with and
// without a compositor. Pixels are read back from the X server.
#include "DesktopScreen.h"
#include "Screenshot.h"
#include "fields/DesktopFields.h"

#include "desktop/OverlayController.h"
#include "desktop/ui/OverlayPanel.h"
#include "platform/display/Compositor.h"
#include "platform/ui/Colors.h"

#include <QProcess>
#include <QScreen>
#include <QTest>

#include <filesystem>
#include <functional>
#include <fstream>

namespace quellmar::desktop::testing {
namespace {

using quellmar::testing::DesktopProcess;
using quellmar::testing::describe;
using quellmar::testing::grabScreen;
using quellmar::testing::isBlend;
using quellmar::testing::saveImage;
using quellmar::testing::steadyPicture;

// xcompmgr, started and stopped by the tests that need it one way or the other.
class Compositor {
 public:
  static bool set(bool running) {
    static QProcess* process = new QProcess;
    if (running && process->state() == QProcess::NotRunning) process->start("xcompmgr", {});
    if (!running && process->state() != QProcess::NotRunning) {
      process->terminate();
      process->waitForFinished(3000);
    }
    return QTest::qWaitFor([&] { return platform::isCompositorRunning() == running; }, 5000);
  }
};

QRect pixels(const platform::Rect& rect) {
  return QRect(static_cast<int>(std::lround(rect.minX())), static_cast<int>(std::lround(rect.minY())),
               static_cast<int>(std::lround(rect.size.width)), static_cast<int>(std::lround(rect.size.height)));
}

// The pixels of every rectangle, and a margin of the field around them.
QRect around(const std::vector<platform::Rect>& rects, int dx, int dy) {
  QRect area;
  for (const auto& rect : rects) area |= pixels(rect);
  return area.adjusted(-dx, -dy, dx, dy);
}

// A monitor's rectangle in screen pixels: scaled, it keeps its corner.
QRect monitor(const QScreen* screen) {
  const QRect g = screen->geometry();
  return QRect(g.topLeft(), g.size() * screen->devicePixelRatio());
}

// GTK's blinking caret and focus transitions would change the pixels the
// tests compare; the session's configuration folder is a private one.
void steadyGtk() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  ASSERT_TRUE(config);
  const auto folder = std::filesystem::path(config) / "gtk-3.0";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "settings.ini") << "[Settings]\ngtk-cursor-blink=false\ngtk-enable-animations=false\n";
}

class OverlayOverFields : public DesktopFields {
 protected:
  static void SetUpTestSuite() {
    steadyGtk();
    ASSERT_TRUE(Compositor::set(true)) << "xcompmgr did not take the screen";
  }

  void SetUp() override {
    DesktopFields::SetUp();
    if (IsSkipped()) return;
    overlay_ = std::make_unique<OverlayController>(desktop_, workspace_.get());
    activations_ = workspace_->observeActivation([this](const std::optional<platform::RunningApplication>& app) {
      activated_ = app ? app->processID : -1;
    });
  }

  // Waits until the workspace has told of `pid` coming to the front, so the
  // news cannot hide an overlay shown after it.
  bool toldOfActivation(pid_t pid) {
    return QTest::qWaitFor([&] { return activated_ == pid; }, 5000);
  }

  std::unique_ptr<FieldHost> startField(FieldKind kind, const std::u16string& text) {
    auto host = startHost({Toolkit::gtk3, kind, text});
    // The caret at the end, away from the lines' starts where pixels are read.
    if (host) {
      EXPECT_TRUE(host->select(std::int64_t(text.size()), std::int64_t(text.size())));
    }
    return host;
  }

  // The traced lines once there are `expected` of them and `laidOut` holds
  // for them (a window just moved or resized may lay its text out once more).
  std::vector<platform::Rect> tracedRects(
      std::size_t expected, const std::function<bool(const std::vector<platform::Rect>&)>& laidOut = {}) {
    std::vector<platform::Rect> rects;
    const bool traced = waitUntil([&] {
      auto target = resolve();
      rects = target ? target->rects : std::vector<platform::Rect>{};
      return rects.size() == expected && (!laidOut || laidOut(rects));
    });
    EXPECT_TRUE(traced) << rects.size() << " lines traced, " << expected << " expected";
    return rects;
  }
  // The one line of an entry, once GTK has laid the entry out for its
  // window's present size: a window just placed or made full screen tells,
  // and shows, the line of its former size for a while. The entry fills its
  // window but for the host's even margins, so its line lies across the
  // window's middle.
  std::vector<platform::Rect> entryLine() {
    return tracedRects(1, [](const std::vector<platform::Rect>& rects) {
      const auto window = quellmar::testing::activeWindowGeometry();
      if (!window) return false;
      const double middle = (*window)[1] + (*window)[3] / 2.0;
      return std::abs(rects[0].minY() + rects[0].size.height / 2 - middle) <= 2;
    });
  }
  // What the screen shows in `area` once every program has drawn it.
  static QImage steadyScreen(const QRect& area) {
    return steadyPicture([&] { return grabScreen(area); });
  }

  void show(const std::vector<platform::Rect>& rects, OverlayStyle style, double phase = 0) {
    now_ = 1.4 * (1000 + phase);
    overlay_->show(rects, style);
    ASSERT_TRUE(overlay_->isVisible().get());
  }

  OverlayPanel* panel() const {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* panel = dynamic_cast<OverlayPanel*>(widget)) return panel;
    return nullptr;
  }

  double ratio() const { return QGuiApplication::primaryScreen()->devicePixelRatio(); }

  // Points inside a traced line, near its start where the band is not at
  // phase 0 or 0.5 and the caret never is.
  std::vector<QPoint> insideStart(const QRect& line) const {
    const int step = int(3 * ratio());
    return {{line.left() + 2 * step, line.center().y()}, {line.left() + 3 * step, line.top() + step}};
  }
  // Points on the panel's outer edge beside a line (clear of the settled
  // outline too), and further out.
  std::vector<QPoint> besides(const QRect& line) const {
    const int margin = int(4 * ratio());
    return {{line.left() - margin, line.center().y()}, {line.center().x(), line.top() - margin},
            {line.right() + 3 * margin, line.center().y()}};
  }

  // Waits until the screen shows `colour` at `opacity` over what `before`
  // (taken at `origin`) had at every point; tells what it saw otherwise.
  void expectBlended(const QImage& before, QPoint origin, const std::vector<QPoint>& points, QColor colour,
                     double opacity) {
    QImage now;
    const auto blended = [&] {
      now = grabScreen(QRect(origin, before.size()));
      return std::ranges::all_of(points, [&](QPoint p) {
        return isBlend(now.pixelColor(p - origin), before.pixelColor(p - origin), colour, opacity);
      });
    };
    if (QTest::qWaitFor(blended, 3000)) return;
    for (const QPoint p : points)
      ADD_FAILURE() << "at " << p.x() << "," << p.y() << ": " << describe(now.pixelColor(p - origin)) << " over "
                    << describe(before.pixelColor(p - origin)) << ", expected " << describe(colour) << " at "
                    << opacity;
  }
  void expectUntouched(const QImage& before, QPoint origin, const std::vector<QPoint>& points) {
    const QImage now = grabScreen(QRect(origin, before.size()));
    for (const QPoint p : points)
      EXPECT_EQ(describe(now.pixelColor(p - origin)), describe(before.pixelColor(p - origin)))
          << "at " << p.x() << "," << p.y();
  }

  // Photographs `area` once the panel has painted what was asked.
  void photograph(const QRect& area, const std::string& state) { saveImage(steadyScreen(area), state); }

  const QColor accent_ = ui::color(ui::ColorRole::accent);
  const QColor green_ = ui::color(ui::ColorRole::green);
  std::optional<platform::Subscription> activations_;
  pid_t activated_ = 0;
  double now_ = 1400;
  QtOverlayDesktop desktop_{[this] { return now_; }};
  std::unique_ptr<OverlayController> overlay_;
};

TEST_F(OverlayOverFields, ScansAndSettlesOverOneTracedLine) {
  auto host = startField(FieldKind::entry, u"The overlay lies ovre this line of a GTK entry");
  ASSERT_TRUE(host);
  const auto rects = entryLine();
  ASSERT_EQ(rects.size(), 1u);
  const QRect line = pixels(rects[0]);
  const QRect area = line.adjusted(-60, -30, 60, 30);
  const QImage before = steadyScreen(area);

  for (const double phase : {0.25, 0.5, 0.75, 0.0}) {
    show(rects, OverlayStyle::scanning, phase);
    photograph(area, "gtk3-entry-scanning-" + std::to_string(int(phase * 100)));
  }
  // At phase 0 the band waits left of the line: the fill alone shows.
  expectBlended(before, area.topLeft(), insideStart(line), accent_, 0.16);
  expectUntouched(before, area.topLeft(), besides(line));

  show(rects, OverlayStyle::settled);
  panel()->setPulse(1);
  expectBlended(before, area.topLeft(), insideStart(line), green_, 0.28);
  expectUntouched(before, area.topLeft(), besides(line));
  photograph(area, "gtk3-entry-settled");
}

TEST_F(OverlayOverFields, CoversFortyTracedLinesOfATextView) {
  std::u16string text;
  for (int line = 1; line <= 40; ++line) {
    if (line > 1) text += u"\n";
    text += u"Line " + QString::number(line).toStdU16String() + u" has " +
            std::u16string(std::size_t(4 + (line * 7) % 23), u'w') + u" in it";
  }
  auto host = startField(FieldKind::view, text);
  ASSERT_TRUE(host);
  const QRect primary = monitor(QGuiApplication::primaryScreen());
  ASSERT_TRUE(quellmar::testing::placeActiveWindow(QRect(primary.topLeft() + QPoint(60, 40), QSize(640, 900))));
  const auto rects = tracedRects(40);
  ASSERT_EQ(rects.size(), 40u);
  const QRect area = around(rects, 30, 20);
  const QImage before = steadyScreen(area);

  show(rects, OverlayStyle::scanning, 0.5);
  photograph(area, "gtk3-view-40-lines-scanning-50");
  show(rects, OverlayStyle::scanning, 0);
  std::vector<QPoint> inside;
  for (const auto& rect : rects) inside.push_back(insideStart(pixels(rect)).front());
  expectBlended(before, area.topLeft(), inside, accent_, 0.16);
  // Right of the shortest line lies the panel, but nothing of the overlay.
  const auto shortest = std::ranges::min(rects, {}, [](const platform::Rect& r) { return r.size.width; });
  const QRect gap = pixels(shortest);
  expectUntouched(before, area.topLeft(), {{gap.right() + int(12 * ratio()), gap.center().y()}});
}

// The panel takes no focus and no clicks: the field keeps the keyboard and
// a button below still gets its click.
TEST_F(OverlayOverFields, LeavesKeysClicksAndTheActiveWindowAlone) {
  const std::u16string text = u"Typing goes on under the overlay";
  auto host = startField(FieldKind::entry, text);
  ASSERT_TRUE(host);
  const auto active = quellmar::testing::activeWindow();
  ASSERT_TRUE(active);
  const auto rects = entryLine();
  ASSERT_EQ(rects.size(), 1u);
  const QRect line = pixels(rects[0]);
  const QImage field = steadyScreen(line);
  show(rects, OverlayStyle::scanning);
  expectBlended(field, line.topLeft(), insideStart(line), accent_, 0.16);
  EXPECT_EQ(quellmar::testing::activeWindow(), active);
  QProcess::execute("xdotool", {"type", "--delay", "15", ", still"});
  EXPECT_TRUE(QTest::qWaitFor([&] { return host->state() && host->state()->text == text + u", still"; }, 3000))
      << (host->state() ? QString::fromStdU16String(host->state()->text).toStdString() : "no state");
  EXPECT_EQ(quellmar::testing::activeWindow(), active);
  EXPECT_TRUE(overlay_->isVisible().get());
  overlay_->hide();

  TemporaryFolder folder;
  const auto clicks = (folder.path() / "clicks").string();
  auto buttons = DesktopProcess::start({QUELLMAR_EVENT_HOST_GTK3, clicks});
  ASSERT_TRUE(buttons) << buttons.error();
  ASSERT_TRUE(toldOfActivation((*buttons)->pid()));
  const auto geometry = quellmar::testing::activeWindowGeometry();
  ASSERT_TRUE(geometry);
  const QRect window((*geometry)[0], (*geometry)[1], (*geometry)[2], (*geometry)[3]);
  const QRect covered(window.center() - QPoint(120, 24), QSize(240, 48));
  const QImage before = steadyScreen(covered);
  show({{{double(covered.x()), double(covered.y())}, {double(covered.width()), double(covered.height())}}},
       OverlayStyle::scanning);
  expectBlended(before, covered.topLeft(), {covered.topLeft() + QPoint(int(6 * ratio()), covered.height() / 2)},
                accent_, 0.16);
  photograph(covered.adjusted(-40, -30, 40, 30), "gtk3-button-under-scanning");
  const QPoint target = covered.center();
  QProcess::execute("xdotool", {"mousemove", QString::number(target.x()), QString::number(target.y()), "click", "1"});
  const auto clicked = [&] {
    std::ifstream log(clicks);
    for (std::string line; std::getline(log, line);)
      if (line == "clicked") return true;
    return false;
  };
  EXPECT_TRUE(QTest::qWaitFor(clicked, 3000)) << "the click did not reach the button";
  EXPECT_TRUE(overlay_->isVisible().get());
}

TEST_F(OverlayOverFields, HidesWhenAnotherWindowIsActivated) {
  auto host = startField(FieldKind::entry, u"Switching away hides the overlay");
  ASSERT_TRUE(host);
  const auto line = entryLine();
  ASSERT_EQ(line.size(), 1u);
  show(line, OverlayStyle::scanning);
  EXPECT_FALSE(logged("Hiding the overlay because the user switched apps"));

  auto other = startField(FieldKind::entry, u"Another window");
  ASSERT_TRUE(other);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !overlay_->isVisible().get(); }, 5000));
  EXPECT_FALSE(panel()->isVisible());
  EXPECT_TRUE(logged("Hiding the overlay because the user switched apps"));
}

TEST_F(OverlayOverFields, LiesAboveAFullScreenWindow) {
  auto host = startField(FieldKind::entry, u"A full-screen window is still below the overlay");
  ASSERT_TRUE(host);
  const QRect screen = monitor(QGuiApplication::primaryScreen());
  ASSERT_TRUE(quellmar::testing::makeActiveWindowFullScreen(screen));
  const auto rects = entryLine();
  ASSERT_EQ(rects.size(), 1u);
  const QRect line = pixels(rects[0]);
  const QImage before = steadyScreen(screen);
  show(rects, OverlayStyle::scanning);
  expectBlended(before, screen.topLeft(), insideStart(line), accent_, 0.16);
  expectUntouched(before, screen.topLeft(), besides(line));
  photograph(screen, "gtk3-full-screen-scanning");
}

TEST_F(OverlayOverFields, FollowsTheFieldOntoTheSecondMonitor) {
  const auto screens = QGuiApplication::screens();
  const auto second = std::ranges::find_if(screens, [](QScreen* s) { return s != QGuiApplication::primaryScreen(); });
  ASSERT_NE(second, screens.end()) << "the session has one monitor";
  const QRect right = monitor(*second);
  auto host = startField(FieldKind::entry, u"On the monitor to the right");
  ASSERT_TRUE(host);
  ASSERT_TRUE(quellmar::testing::placeActiveWindow(QRect(right.topLeft() + QPoint(200, 240), QSize(640, 120))))
      << "now at " << ::testing::PrintToString(quellmar::testing::activeWindowGeometry());
  const auto rects = entryLine();
  ASSERT_EQ(rects.size(), 1u);
  const QRect line = pixels(rects[0]);
  ASSERT_TRUE(right.contains(line)) << line.x() << "," << line.y();
  const QRect area = line.adjusted(-60, -30, 60, 30);
  const QImage before = steadyScreen(area);
  show(rects, OverlayStyle::scanning);
  EXPECT_EQ(panel()->screen(), *second);
  expectBlended(before, area.topLeft(), insideStart(line), accent_, 0.16);
  expectUntouched(before, area.topLeft(), besides(line));
  photograph(area, "gtk3-second-monitor-scanning");
}

// Without a compositor a translucent fill would show opaque: only the
// outlines are let through the panel's shape.
class OverlayWithoutCompositor : public OverlayOverFields {
 protected:
  static void SetUpTestSuite() {
    steadyGtk();
    ASSERT_TRUE(Compositor::set(false)) << "xcompmgr did not stop";
  }
};

TEST_F(OverlayWithoutCompositor, DrawsOutlinesOnly) {
  auto host = startField(FieldKind::view, u"Without a compositor\nonly the outlines\nshow over the lines");
  ASSERT_TRUE(host);
  const auto rects = tracedRects(3);
  ASSERT_EQ(rects.size(), 3u);
  const QRect area = around(rects, 40, 20);
  const QImage before = steadyScreen(area);
  const QRect first = pixels(rects[0]);

  for (const auto style : {OverlayStyle::scanning, OverlayStyle::settled}) {
    show(rects, style, 0.5);
    const bool settled = style == OverlayStyle::settled;
    // Settled outlines lie 2 points further out; both are drawn solid.
    const QPoint outline(first.left() - (settled ? int(2 * ratio()) : 0), first.center().y());
    const QColor colour = settled ? green_ : accent_;
    QColor seen;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return (seen = grabScreen(QRect(outline, QSize(1, 1))).pixelColor(0, 0)) == colour; }, 3000))
        << "at " << outline.x() << "," << outline.y() << ": " << describe(seen) << ", expected " << describe(colour);
    std::vector<QPoint> untouched = insideStart(first);
    untouched.push_back(first.center());
    for (const auto& point : besides(first)) untouched.push_back(point);
    expectUntouched(before, area.topLeft(), untouched);
    photograph(area, style == OverlayStyle::scanning ? "gtk3-view-no-compositor-scanning-50"
                                                     : "gtk3-view-no-compositor-settled");
  }
}

}  // namespace
}  // namespace quellmar::desktop::testing
