// The message panel on the main thread: from show() until the X server has
// mapped the window. Needs a display: tests/support/desktop-session --
// build/dev/bench/bench_message_panel
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>

#include "WindowBenchmarks.h"
#include "app/ui/MessagePanel.h"
#include "platform/concurrency/EventLoopExecutor.h"
#include "platform/concurrency/SystemClock.h"
#include "platform/concurrency/linux/QtEventLoop.h"

namespace {

using quellmar::MessagePanel;

// Processes events until `done` holds; false after a second.
template <class Done>
bool processUntil(Done done) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > 1000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  }
  return true;
}

void BM_ShowUntilMapped(benchmark::State& state) {
  quellmar::platform::QtEventLoop loop;
  quellmar::platform::SystemClock clock;
  MessagePanel panel(asio::any_io_executor(quellmar::platform::EventLoopExecutor(loop)), clock);
  const QRect anchor(1000, 0, 24, 24);
  const std::u16string text = u"Fixed 3 mistakes in the field you were typing in.";
  for (auto _ : state) {
    panel.show(text, anchor);
    if (!processUntil([&] { return panel.window()->windowHandle()->isExposed(); })) {
      state.SkipWithError("the panel was never mapped");
      break;
    }
    state.PauseTiming();
    panel.hide();
    processUntil([&] { return !panel.window()->windowHandle()->isExposed(); });
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ShowUntilMapped)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv) { return runWindowBenchmarks(argc, argv); }
