// The triggers and the overlay on a real X display: run inside
// tests/support/desktop-session --compositor -- bench_triggers.
#include <benchmark/benchmark.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QWindow>

#include <chrono>
#include <cstdlib>

#include "FieldHost.h"
#include "QtAwait.h"
#include "desktop/CarbonHotKey.h"
#include "desktop/ModifierTapMonitor.h"
#include "desktop/OverlayController.h"
#include "desktop/ui/OverlayPanel.h"
#include "desktop/TextTarget.h"
#include "platform/accessibility/linux/AtspiAccessibility.h"
#include "platform/concurrency/SystemClock.h"
#include "platform/input/fake/FakeRawInputMonitor.h"
#include "platform/input/fake/FakeSyntheticKeys.h"
#include "platform/input/linux/X11Input.h"
#include "platform/pasteboard/fake/FakePasteboard.h"
#include "platform/workspace/linux/X11Workspace.h"

#include <QProcess>
#include <unistd.h>

namespace quellmar {
namespace {

// Kept to the end of the process: the panels' windows outlive the benchmarks.
QApplication& application() {
  // QApplication keeps a reference to argc and goes on using argv, so both must live as long as it
  // does; hence the statics.
  static int argc = 1;
  static char name[] = "bench_triggers";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Makes sure the application exists before the X connection is opened. A failure ends the process,
// so callers use the result without checking it.
std::unique_ptr<platform::X11Input> input() {
  application();
  auto made = platform::X11Input::create();
  if (!made) std::abort();
  return std::move(*made);
}

// Another client typing through XTEST, as a user's keyboard would.
struct Typist {
  // Connects to the display named by DISPLAY, on a connection separate from the one Qt uses.
  Typist() : c(xcb_connect(nullptr, nullptr)) {}
  ~Typist() { xcb_disconnect(c); }
  void key(std::uint8_t type, xcb_keycode_t keycode) {
    xcb_test_fake_input(c, type, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    // xcb buffers requests; without the flush the key could stay in this client while the
    // benchmark waits for its effect.
    xcb_flush(c);
  }
  xcb_connection_t* c;
};

// Turns the event loop until `done`.
template <typename Done>
void pumpUntil(Done done) {
  // Tests the condition before handling events, so one that already holds returns at once. After
  // 2000 ms it gives up without telling the caller, and a missed event then shows as a sample of
  // about two seconds.
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

// The default shortcut; evdev keycodes: Control_L 37, Alt_L 64, Super_L 133, Space 65.
// The shortcut fires when Space is released, the grab then over.
void HotKeyReleaseToFire(benchmark::State& state) {
  const auto x = input();
  CarbonHotKey hotKey(1, x->hotKeys());
  int fired = 0;
  // The three bits add up to 0x1900, which is 6400, the same pair with 49 that the settings store
  // benchmark writes as its hot key.
  if (!hotKey.registerHotKey(49, 0x1000 | 0x800 | 0x100, [&] { ++fired; })) std::abort();
  Typist typist;
  // The modifiers stay down for the whole loop, so an iteration only has to press and release
  // Space.
  for (const xcb_keycode_t modifier : {37, 64, 133}) typist.key(XCB_KEY_PRESS, modifier);
  for (auto _ : state) {
    // The count is read before the keys are sent, so the wait ends on a firing that belongs to
    // this iteration.
    const int before = fired;
    typist.key(XCB_KEY_PRESS, 65);
    const auto start = std::chrono::steady_clock::now();
    typist.key(XCB_KEY_RELEASE, 65);
    pumpUntil([&] { return fired > before; });
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  // Key state belongs to the X server and not to this function; modifiers left down would also
  // apply to the keys of later benchmarks.
  for (const xcb_keycode_t modifier : {37, 64, 133}) typist.key(XCB_KEY_RELEASE, modifier);
}
BENCHMARK(HotKeyReleaseToFire)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

// A sample covers only the last of four key events, from the second release of keycode 133 to the
// callback.
void SecondReleaseToDoubleTap(benchmark::State& state) {
  const auto x = input();
  ModifierTapMonitor detector(x->rawMonitor());
  detector.addMonitors(maskOf(platform::RawEventKind::flagsChanged), detector.flagsChangedHandler());
  int fired = 0;
  detector.onDoubleTap = [&] { ++fired; };
  Typist typist;
  for (auto _ : state) {
    const int before = fired;
    typist.key(XCB_KEY_PRESS, 133);
    typist.key(XCB_KEY_RELEASE, 133);
    typist.key(XCB_KEY_PRESS, 133);
    // Handles the events that have already arrived from the first three keys, so that this work
    // does not fall into the timed part.
    QCoreApplication::processEvents();
    const auto start = std::chrono::steady_clock::now();
    typist.key(XCB_KEY_RELEASE, 133);
    pumpUntil([&] { return fired > before; });
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    // Past the gap, so the next pair starts afresh.
    QElapsedTimer gap;
    gap.start();
    // The wait of 450 ms stays below the 2000 ms limit of pumpUntil, so it runs in full. Over 20
    // iterations these pauses alone take about 9 s.
    pumpUntil([&] { return gap.elapsed() > 450; });
  }
}
BENCHMARK(SecondReleaseToDoubleTap)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

std::vector<platform::Rect> lines(int count) {
  std::vector<platform::Rect> rects;
  for (int i = 0; i < count; ++i) rects.push_back({{200.0 + (i % 3) * 7, 200.0 + i * 18}, {600.0 - (i % 5) * 40, 16}});
  return rects;
}

// Show, paint and reach the server.
void showAndSync(OverlayController& overlay, OverlayPanel*& panel, const std::vector<platform::Rect>& rects) {
  overlay.show(rects, OverlayStyle::scanning);
  // The panel is looked up among the top-level widgets only while the caller's pointer is null;
  // later calls reuse it, so the pointer must stay with the overlay it was found for.
  if (!panel)
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* found = dynamic_cast<OverlayPanel*>(widget)) panel = found;
  // A window that is not yet exposed has nothing on screen to paint, so the repaint waits for
  // this.
  pumpUntil([&] { return panel->windowHandle() && panel->windowHandle()->isExposed(); });
  panel->repaint();
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11->connection();
  // Asking for the focus is only a round trip: the server answers requests on a connection in
  // order, so the reply means it has processed the drawing sent before. The reply is malloc'ed and
  // must be freed.
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// Desktop, controller and panel pointer are new in each iteration, so the search for the panel is
// part of the time.
void OverlayFirstShow(benchmark::State& state) {
  application();
  for (auto _ : state) {
    QtOverlayDesktop desktop;
    OverlayController overlay(desktop, nullptr);
    OverlayPanel* panel = nullptr;
    showAndSync(overlay, panel, lines(3));
    state.PauseTiming();
    overlay.hide();
    state.ResumeTiming();
  }
}
BENCHMARK(OverlayFirstShow)->Unit(benchmark::kMillisecond)->Iterations(20);

void OverlayRepeatShow(benchmark::State& state) {
  application();
  QtOverlayDesktop desktop;
  OverlayController overlay(desktop, nullptr);
  OverlayPanel* panel = nullptr;
  // The first show happens before the loop, which leaves only shows of an existing panel to be
  // timed.
  showAndSync(overlay, panel, lines(3));
  for (auto _ : state) {
    state.PauseTiming();
    overlay.hide();
    // Lets the hide take effect while the clock is paused, so that its events are not charged to
    // the next show.
    QCoreApplication::processEvents();
    state.ResumeTiming();
    showAndSync(overlay, panel, lines(3));
  }
}
BENCHMARK(OverlayRepeatShow)->Unit(benchmark::kMillisecond)->Iterations(100);

// The lines of a real GTK 3 text view, traced by the field reader as a
// correction run traces them; empty when the view could not be read.
std::vector<platform::Rect> tracedGtkView(platform::QtEventLoop& loop, std::unique_ptr<testing::FieldHost>& host) {
  auto workspace = platform::makeX11Workspace();
  if (!workspace) return {};
  auto accessibility = platform::AtspiAccessibility::create(**workspace);
  if (!accessibility) return {};
  platform::FakePasteboard pasteboard;
  platform::FakeSyntheticKeys keys;
  platform::FakeRawInputMonitor input;
  platform::SystemClock clock;
  desktop::FieldAccess access{**accessibility, **workspace, pasteboard, keys, input, clock, getpid()};
  std::u16string text;
  for (int line = 1; line <= 40; ++line)
    text += u"Line " + QString::number(line).toStdU16String() + u" of the view, " +
            std::u16string(std::size_t(4 + (line * 7) % 23), u'w') + (line < 40 ? u"\n" : u"");
  auto started = testing::FieldHost::start({testing::Toolkit::gtk3, testing::FieldKind::view, text});
  if (!started) return {};
  // The host goes to the caller, because the view has to outlive this function and stay under the
  // overlay while it is measured.
  host = std::move(*started);
  // Tall enough to show every line.
  QProcess::execute("xdotool", {"getactivewindow", "windowsize", "640", "900"});
  // The view may not be readable or fully laid out yet, so anything but exactly 40 rectangles is
  // tried again, up to 50 times with about 100 ms between attempts.
  for (int attempt = 0; attempt < 50; ++attempt) {
    const auto target = testing::awaitOnQt(loop, desktop::TextTarget::resolve(access, {}, {}));
    if (target && *target && (*target)->rects.size() == 40) return (*target)->rects;
    QElapsedTimer waited;
    waited.start();
    pumpUntil([&] { return waited.elapsed() > 100; });
  }
  return {};
}

void OverlayRepeatShowOverTracedGtkView(benchmark::State& state) {
  application();
  platform::QtEventLoop loop;
  std::unique_ptr<testing::FieldHost> host;
  const auto rects = tracedGtkView(loop, host);
  if (rects.empty()) {
    state.SkipWithError("the GTK 3 view was not traced to 40 lines");
    return;
  }
  QtOverlayDesktop desktop;
  OverlayController overlay(desktop, nullptr);
  OverlayPanel* panel = nullptr;
  showAndSync(overlay, panel, rects);
  for (auto _ : state) {
    state.PauseTiming();
    overlay.hide();
    QCoreApplication::processEvents();
    state.ResumeTiming();
    showAndSync(overlay, panel, rects);
  }
  state.counters["rects"] = double(rects.size());
}
BENCHMARK(OverlayRepeatShowOverTracedGtkView)->Unit(benchmark::kMillisecond)->Iterations(100);

void ScanningFrameOf40Lines(benchmark::State& state) {
  application();
  double now = 0;
  // The panel reads its time from now, so the loop decides which moment of the animation is drawn:
  // each iteration moves on by a sixtieth of a second, whatever the real time.
  OverlayPanel panel([&] { return now; });
  panel.present({{0, 0}, {700, 760}}, OverlayView{.rects = [] {
                                                   std::vector<platform::Rect> local;
                                                   for (const auto& r : lines(40))
                                                     local.push_back({{r.origin.x - 196, r.origin.y - 196}, r.size});
                                                   return local;
                                                 }()});
  QImage frame(panel.size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    now += 1.0 / 60;
    // render paints over what the image holds, so without clearing, the translucent parts would
    // build up from frame to frame.
    frame.fill(Qt::transparent);
    panel.render(&frame);
  }
  panel.orderOut();
}
BENCHMARK(ScanningFrameOf40Lines)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quellmar
