// The tray icon's redraw with the update badge and the download ring, on the
// main thread. Needs a display: tests/support/desktop-session --tray --
// build/dev/bench/bench_status_item
#include <benchmark/benchmark.h>

#include <QApplication>

#include "WindowBenchmarks.h"
#include "app/ui/StatusItemController.h"
#include "platform/concurrency/EventLoopExecutor.h"
#include "platform/concurrency/SystemClock.h"
#include "platform/concurrency/linux/QtEventLoop.h"

namespace {

using quellmar::StatusIconState;
using quellmar::StatusItemController;

void BM_RefreshIconWithBadgeAndRing(benchmark::State& state) {
  quellmar::platform::QtEventLoop loop;
  quellmar::platform::SystemClock clock;
  StatusIconState icon{"arrow.down.circle", u"Downloading model, 42%", 0.42, true};
  StatusItemController controller(
      StatusItemController::Model{
          .icon = [&] { return icon; },
          .menu = [] { return quellmar::StatusMenuState{.header = u"Downloading Gemma 4 E2B, 42%"}; },
          .observe = [](std::function<void()>) { return std::vector<quellmar::platform::Subscription>{}; },
          .observeMessage = [](std::function<void()>) { return quellmar::platform::Subscription{}; },
          .lastMessage = [] { return std::optional<std::u16string>{}; },
          .perform = [](quellmar::StatusAction, std::optional<quellmar::ModelChoice>) {},
      },
      asio::any_io_executor(quellmar::platform::EventLoopExecutor(loop)), clock);
  double progress = 0;
  for (auto _ : state) {
    // A new progress each time, so nothing drawn before can be reused.
    progress = progress >= 1 ? 0 : progress + 0.001;
    icon.downloadProgress = progress;
    controller.refreshIcon();
  }
}
BENCHMARK(BM_RefreshIconWithBadgeAndRing)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runWindowBenchmarks(argc, argv); }
