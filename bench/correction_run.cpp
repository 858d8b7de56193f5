// One correction from the shortcut to the field written, on a real desktop:
// the app core on the session's adapters, a GTK field in another process
// that stamps every change with the monotonic clock. Run it inside
//   tests/support/desktop-session -- build/dev/bench/bench_correction_run
// The time runs from just before the shortcut is sent (through XTEST, as
// xdotool sends it, without xdotool's own 50 ms start) to the field's
// last change of the write; its split: trigger (to the run's start: the
// shortcut sent and its release heard), read (to the corrector's call),
// correct (the corrector), wait (to the first change: the rest of the
// minimum overlay time and the checks), write (first to last change).
#include <benchmark/benchmark.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QApplication>
#include <QElapsedTimer>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FieldHost.h"
#include "app/AppModel.h"
#include "app/root/CorrectorRuntime.h"
#include "app/root/LinuxDesktop.h"
#include "pipeline/SharedOnDeviceModel.h"
#include "platform/concurrency/EventLoopExecutor.h"
#include "platform/concurrency/linux/QtEventLoop.h"
#include "platform/defaults/fake/InMemoryDefaults.h"
#include "platform/llm/fake/FakeModelLoader.h"
#include "platform/llm/fake/FakeTokenizer.h"
#include "platform/loginitem/fake/FakeLoginItemService.h"
#include "platform/observation/Subscription.h"
#include "support/TemporaryFolder.h"

namespace quellmar {
namespace {

using namespace std::chrono_literals;
using Nanoseconds = std::int64_t;

// 300 characters of plain English with three typos.
const std::u16string paragraph =
    u"Yesterday we met at the office to talk about the new plan. Everyone agreed that teh first step is a short "
    u"summary for the team, and then we decide who takes which part of the work. We hope to finish the draft by "
    u"Friday, so please send your notes befor Thursday evening. Thank you all for your help and pateince.";

Nanoseconds monotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<Nanoseconds>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The shortcut as xdotool sends it, through XTEST on a connection of its own:
// Control, Alt and Super held, Space pressed and released, the modifiers let go.
class ShortcutSender {
 public:
  ShortcutSender() : c_(xcb_connect(nullptr, nullptr)) {}
  ~ShortcutSender() { xcb_disconnect(c_); }
  void send() {
    // evdev keycodes: Control_L 37, Alt_L 64, Super_L 133, Space 65.
    for (const xcb_keycode_t key : {37, 64, 133, 65}) fake(XCB_KEY_PRESS, key);
    for (const xcb_keycode_t key : {65, 133, 64, 37}) fake(XCB_KEY_RELEASE, key);
    xcb_flush(c_);
  }

 private:
  void fake(std::uint8_t type, xcb_keycode_t key) { xcb_test_fake_input(c_, type, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0); }
  xcb_connection_t* c_;
};

// The corrector the engine uses, with the monotonic times of its last call.
class TimedCorrector final : public Corrector {
 public:
  explicit TimedCorrector(std::shared_ptr<Corrector> inner) : inner_(std::move(inner)) {}
  asio::awaitable<std::vector<TextEdit>> correct(std::u16string text, LanguageSettingsMap languages) override {
    started = monotonicNow();
    auto edits = co_await inner_->correct(std::move(text), std::move(languages));
    ended = monotonicNow();
    co_return edits;
  }
  asio::awaitable<std::vector<std::string>> answeringModels() override { co_return co_await inner_->answeringModels(); }
  asio::awaitable<CorrectionOutcome> outcome() override { co_return co_await inner_->outcome(); }

  Nanoseconds started = 0;
  Nanoseconds ended = 0;

 private:
  std::shared_ptr<Corrector> inner_;
};

QApplication& application() {
  static int argc = 1;
  static char name[] = "bench_correction_run";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

template <class Done>
bool pumpUntil(Done done, std::chrono::milliseconds limit = 20s) {
  QElapsedTimer waited;
  waited.start();
  while (!done() && waited.elapsed() < limit.count()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  return done();
}

// The change stamps the field has written so far.
std::vector<Nanoseconds> changesIn(const std::filesystem::path& file) {
  std::vector<Nanoseconds> stamps;
  std::ifstream in(file);
  for (Nanoseconds stamp = 0; in >> stamp;) stamps.push_back(stamp);
  return stamps;
}

double milliseconds(Nanoseconds duration) { return static_cast<double>(duration) / 1e6; }

double percentile(std::vector<double> values, double fraction) {
  std::ranges::sort(values);
  const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  return values[index];
}

void ShortcutToFieldWritten(benchmark::State& state) {
  if (!std::getenv("DESKTOP_SESSION_LOG_DIR")) {
    state.SkipWithError("run it inside tests/support/desktop-session");
    return;
  }
  application();
  platform::QtEventLoop loop;
  const asio::any_io_executor main = platform::EventLoopExecutor(loop);
  auto desktop = LinuxDesktop::create(main, platform::SessionCapabilities::x11());
  if (!desktop) {
    state.SkipWithError(std::string(rawValue(desktop.error())).c_str());
    return;
  }
  TemporaryFolder folder;
  const auto changes = folder.path() / "changes";
  auto host = testing::FieldHost::start({.toolkit = testing::Toolkit::gtk3, .changesFile = changes.string()});
  if (!host) {
    state.SkipWithError(host.error().c_str());
    return;
  }
  platform::InMemoryDefaults defaults;
  platform::FakeLoginItemService loginItems;
  platform::FakeModelLoader loader([](const auto&, const auto&) { return std::string(); });
  platform::FakeTokenizerLoader tokenizers;
  struct NeverAsked final : AccessibilityConsent {
    void present(std::function<void()>) override {}
  } consent;
  auto& runtime = CorrectorRuntime::shared();
  auto model = AppModel::create({main, runtime.clock(), defaults, loginItems, (*desktop)->accessibility(),
                                 (*desktop)->workspace(), (*desktop)->pasteboard(), (*desktop)->hotKeys(),
                                 (*desktop)->rawInput(), (*desktop)->syntheticKeys(), (*desktop)->keyboard(),
                                 (*desktop)->overlay(), sharedOnDeviceModel(), runtime.pool(),
                                 runtime.localModelRuntime(), consent, {std::nullopt, std::nullopt, {}},
                                 [](const auto&) { return std::expected<void, std::string>{}; }, getpid(),
                                 nullptr, {},
                                 [on = sharedOnDeviceModel()](const LanguageSet& languages) { on->setLanguages(languages); }});
  if (!pumpUntil([&] { return model->armedTriggers().rawValue() == 3; })) {
    state.SkipWithError("the triggers never armed");
    return;
  }
  auto timed = std::make_shared<TimedCorrector>(model->engine().corrector().get());
  model->engine().setCorrector(timed);
  int runsEnded = 0;
  Nanoseconds fired = 0;
  const auto watch = model->engine().isRunning().observe([&](const bool& running) {
    if (running) fired = monotonicNow();
    if (!running) ++runsEnded;
  });

  ShortcutSender shortcut;
  std::vector<double> totals, triggers, reads, corrects, waits, writes;
  for (auto _ : state) {
    (*host)->setText(paragraph);
    const auto before = changesIn(changes).size();
    const int runs = runsEnded;
    const Nanoseconds sent = monotonicNow();
    shortcut.send();
    if (!pumpUntil([&] { return runsEnded > runs; })) {
      state.SkipWithError("no run ended");
      return;
    }
    const auto stamps = changesIn(changes);
    if (stamps.size() <= before) {
      state.SkipWithError("the field was not written");
      return;
    }
    const Nanoseconds first = stamps[before];
    const Nanoseconds last = stamps.back();
    totals.push_back(milliseconds(last - sent));
    triggers.push_back(milliseconds(fired - sent));
    reads.push_back(milliseconds(timed->started - fired));
    corrects.push_back(milliseconds(timed->ended - timed->started));
    waits.push_back(milliseconds(first - timed->ended));
    writes.push_back(milliseconds(last - first));
    state.SetIterationTime(totals.back() / 1e3);
  }
  state.counters["median_ms"] = percentile(totals, 0.5);
  state.counters["p90_ms"] = percentile(totals, 0.9);
  state.counters["trigger_ms"] = percentile(triggers, 0.5);
  state.counters["read_ms"] = percentile(reads, 0.5);
  state.counters["correct_ms"] = percentile(corrects, 0.5);
  state.counters["wait_ms"] = percentile(waits, 0.5);
  state.counters["write_ms"] = percentile(writes, 0.5);
  state.counters["edits_written"] = static_cast<double>(model->history().entries().get().front().editCount);
}
BENCHMARK(ShortcutToFieldWritten)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(24);

}  // namespace
}  // namespace quellmar
