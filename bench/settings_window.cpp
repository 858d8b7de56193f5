// The settings window's cost on the main thread: from the first
// show(tab) to the first paint, from a tab switch (the page built first
// or kept) to the next paint, and from one download progress report to the
// next paint of the Models page. Over a real application model on fakes of
// the desktop. Needs an X display with a window manager: run it inside
// tests/support/desktop-session.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "PaintWatch.h"
#include "app/AppModel.h"
#include "desktop/ui/OverlayPanel.h"
#include "platform/hub/linux/CurlHubClient.h"
#include "platform/accessibility/fake/FakeAccessibility.h"
#include "platform/concurrency/EventLoopExecutor.h"
#include "platform/concurrency/SystemClock.h"
#include "platform/concurrency/WorkPool.h"
#include "platform/concurrency/linux/QtEventLoop.h"
#include "platform/defaults/fake/InMemoryDefaults.h"
#include "platform/input/fake/FakeGlobalHotKeys.h"
#include "platform/input/fake/FakeKeyboardMap.h"
#include "platform/input/fake/FakeRawInputMonitor.h"
#include "platform/input/fake/FakeSyntheticKeys.h"
#include "platform/llm/fake/FakeModelLoader.h"
#include "platform/llm/fake/FakeTokenizer.h"
#include "platform/loginitem/fake/FakeLoginItemService.h"
#include "platform/pasteboard/fake/FakePasteboard.h"
#include "platform/spell/fake/FakeSpellChecker.h"
#include "platform/systemmodel/fake/ScriptedOnDeviceModel.h"
#include "platform/workspace/fake/FakeWorkspace.h"
#include "settings/ModelSettingsView.h"
#include "settings/SettingsWindow.h"
#include "settings/SettingsWindowController.h"

namespace {

using namespace quellmar;
using settings::SettingsWindowController;

// Runs twenty passes because handling one event can post others. Each pass lasts at most about 5
// ms and ends early when nothing is pending, so the whole call is bounded at roughly 100 ms.
void settle() {
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Drops the callback without calling it, so a request for consent opens nothing and gets no answer
// during a measurement.
struct SilentConsent final : AccessibilityConsent {
  void present(std::function<void()>) override {}
};

// An application model over fakes of the desktop, with every language on.
struct Desktop {
  // Runs after all the members below are initialised, so the model can already be used. Settling
  // here keeps the events caused by the assignment out of the first measurement.
  Desktop() {
    LanguageSettingsMap all;
    for (CorrectionLanguage language : allCases<CorrectionLanguage>())
      all[language] = {true, std::nullopt, defaultRules(language)};
    model->preferences().setLanguageSettings(all);
    settle();
  }

  // Members are built in this order and destroyed in reverse. The loop comes first because the
  // executors below are made from it, and the model last because it is given nearly everything
  // above it.
  platform::QtEventLoop loop;
  platform::SystemClock clock;
  platform::InMemoryDefaults defaults;
  platform::FakeLoginItemService loginItems;
  platform::FakeAccessibility accessibility;
  platform::FakeWorkspace workspace;
  platform::FakePasteboard pasteboard;
  platform::FakeGlobalHotKeys hotKeys;
  platform::FakeRawInputMonitor rawInput;
  platform::FakeSyntheticKeys keys;
  platform::FakeKeyboardMap layout;
  QtOverlayDesktop overlayDesktop;
  platform::FakeSpellChecker spell;
  // Takes spell, so it has to stay below it: it is then destroyed while the fake still exists.
  platform::SharedSpellCheckerOverride useFake{spell};
  SilentConsent consent;
  // Answers with the content of the conversation's last message, so the text comes back unchanged.
  // The conversation must not be empty.
  platform::FakeModelLoader loader{[](const auto& conversation, const auto&) { return conversation.back().content; }};
  platform::FakeTokenizerLoader tokenizers;
  platform::WorkPool pool{platform::EventLoopExecutor(loop), 2};
  // The hub client sits behind a lambda, so the environment is read only when that lambda is
  // called. The lambda taking a path reports success for any path and does nothing.
  std::shared_ptr<AppModel> model = AppModel::create(
      {platform::EventLoopExecutor(loop), clock, defaults, loginItems, accessibility, workspace, pasteboard, hotKeys,
       rawInput, keys, &layout, overlayDesktop,
       std::make_shared<platform::ScriptedOnDeviceModel>(clock), pool,
       {pool.executor(), clock, pool.blocking(), loader, tokenizers,
        [] { return platform::makeHubClient(platform::HubSettings::fromEnvironment()); }}, consent, {std::nullopt, std::nullopt, {}},
       [](const std::filesystem::path&) -> std::expected<void, std::string> { return {}; }, getpid()});
};

// Made after the application, and gone before it.
std::unique_ptr<Desktop> shared;
// Valid only between the assignment and the reset of shared in main, which is where the benchmarks
// run.
Desktop& desktop() { return *shared; }

// A new controller in each iteration makes every show a first one. The flag is cleared before the
// clock starts, so a paint left over from earlier cannot end the wait.
void firstShowToFirstPaint(benchmark::State& state) {
  const auto tab = static_cast<SettingsTab>(state.range(0));
  PaintWatch watch;
  for (auto _ : state) {
    auto controller = std::make_unique<SettingsWindowController>(*desktop().model);
    watch.painted = false;
    QElapsedTimer timer;
    timer.start();
    controller->show(tab);
    untilPaintedSinceReset(watch);
    // The library expects seconds: 12,500,000 ns becomes 0.0125, reported as 12.5 ms. Tearing down
    // the controller comes after this line and is not part of the figure.
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    controller.reset();
    settle();
  }
  state.SetLabel(std::string(title(tab)) + (tab == SettingsTab::general ? "" : ", General built first"));
}
// The count is fixed because the library would otherwise repeat until the manual times add up to
// its minimum, with the untimed building and settling on top of each one.
BENCHMARK(firstShowToFirstPaint)
    ->Arg(static_cast<int>(SettingsTab::general))
    ->Arg(static_cast<int>(SettingsTab::corrections))
    ->Arg(static_cast<int>(SettingsTab::about))
    ->Iterations(40)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// From General to the tab; `built`: its page was built before.
void tabSwitchToNextPaint(benchmark::State& state) {
  const auto tab = static_cast<SettingsTab>(state.range(0));
  const bool built = state.range(1) != 0;
  PaintWatch watch;
  for (auto _ : state) {
    // The reported time is the one given to SetIterationTime. Pausing keeps the preparation out of
    // the CPU time, which the library measures itself.
    state.PauseTiming();
    auto controller = std::make_unique<SettingsWindowController>(*desktop().model);
    // For a kept page the tab is shown once and then left for General, so both variants start from
    // General and differ only in whether the page exists.
    controller->show(built ? tab : SettingsTab::general);
    if (built) controller->show(SettingsTab::general);
    // Lets the paints caused by showing the window finish; otherwise one of them could be taken
    // for the paint after the switch.
    settle();
    state.ResumeTiming();
    watch.painted = false;
    QElapsedTimer timer;
    timer.start();
    controller->window()->select(tab);
    untilPaintedSinceReset(watch);
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    state.PauseTiming();
    controller.reset();
    settle();
    state.ResumeTiming();
  }
  state.SetLabel(std::string(title(tab)) + (built ? ", kept" : ", built now"));
}
// Five tabs times two states gives ten runs. General is absent because every switch starts from
// it.
BENCHMARK(tabSwitchToNextPaint)
    ->ArgsProduct({{static_cast<int>(SettingsTab::models), static_cast<int>(SettingsTab::languages),
                    static_cast<int>(SettingsTab::corrections), static_cast<int>(SettingsTab::apps),
                    static_cast<int>(SettingsTab::about)},
                   {0, 1}})
    ->Iterations(30)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void progressReportToNextPaint(benchmark::State& state) {
  SettingsWindowController controller(*desktop().model);
  controller.show(SettingsTab::models);
  settle();
  // The page is fetched after the Models tab has been shown, and the same page serves all
  // iterations, so only the report and its paint are timed.
  auto* page = dynamic_cast<settings::ModelSettingsView*>(controller.window()->page(SettingsTab::models));
  PaintWatch watch;
  // Runs through 0.01, 0.11 and so on to 0.91, then back to 0.01, since 0.81 is still below 0.85
  // and 0.91 is not. Two reports in a row therefore never carry the same value.
  double fraction = 0.01;
  // The first report is made and painted before the loop, so the bar's first appearance is not
  // among the samples.
  page->showDownloads({{LocalModel::gemma4_e2b, fraction}});
  settle();
  for (auto _ : state) {
    // A step the bar shows: it skips a repaint for less than a chunk.
    fraction = fraction >= 0.85 ? 0.01 : fraction + 0.1;
    watch.painted = false;
    QElapsedTimer timer;
    timer.start();
    page->showDownloads({{LocalModel::gemma4_e2b, fraction}});
    untilPaintedSinceReset(watch);
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
  }
  state.SetLabel("one bar moves by 10%");
}
BENCHMARK(progressReportToNextPaint)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Checked before QApplication is built, because Qt ends the process itself when it cannot reach
  // a display. Here the caller gets a hint and status 2.
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "bench_settings_window needs a display: run it inside tests/support/desktop-session\n");
    return 2;
  }
  QApplication application(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));
  // The benchmarks destroy their windows again and again; without this, closing the last one would
  // ask the application to quit between measurements.
  QApplication::setQuitOnLastWindowClosed(false);
  shared = std::make_unique<Desktop>();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // As a global, the desktop would otherwise be destroyed after main returns, later than the local
  // application that its Qt objects need.
  shared.reset();
  return 0;
}
