// The setup window's cost on the main thread: from the first show() to the
// first paint, from a change of page to the next paint, and one step of the
// drag-to-allow panel's poll. Needs an X display with a window manager: run
// it inside tests/support/desktop-session.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <cstdio>
#include <memory>

#include "WindowBenchmarks.h"
#include "PaintWatch.h"
#include "app/PermissionsModel.h"
#include "app/Preferences.h"
#include "history/CorrectionHistory.h"
#include "onboarding/OnboardingView.h"
#include "onboarding/OnboardingWindowController.h"
#include "platform/accessibility/fake/FakeAccessibility.h"
#include "platform/concurrency/EventLoopExecutor.h"
#include "platform/concurrency/fake/TestClock.h"
#include "platform/concurrency/linux/QtEventLoop.h"
#include "platform/defaults/fake/InMemoryDefaults.h"
#include "platform/loginitem/fake/FakeLoginItemService.h"
#include "platform/spell/fake/FakeSpellChecker.h"
#include "platform/systemmodel/fake/ScriptedOnDeviceModel.h"

namespace {

using namespace quellmar;
using onboarding::OnboardingPage;

struct NeverAsked final : AccessibilityConsent {
  void present(std::function<void()>) override {}
};

// What the setup window stands on, over the fakes: untrusted, so the
// permissions page blocks and the panel has something to say.
struct Desk {
  Desk() {
    spell.setLanguages({"en_US"});
    accessibility.setTrusted(false);
  }

  onboarding::OnboardingSources sources() {
    return {preferences, permissions, history, paused, [] {}, defaults, main, nullptr,
            []() -> asio::awaitable<bool> { co_return false; }};
  }

  platform::QtEventLoop loop;
  asio::any_io_executor main = platform::EventLoopExecutor(loop);
  platform::TestClock clock;
  platform::InMemoryDefaults defaults;
  platform::FakeLoginItemService loginItems;
  platform::FakeAccessibility accessibility;
  NeverAsked consent;
  platform::FakeSpellChecker spell;
  platform::SharedSpellCheckerOverride useFake{spell};
  Preferences preferences{defaults, loginItems, nullptr};
  PermissionsModel permissions{
      {main, clock, accessibility,
       platform::SystemLanguageModel(std::make_shared<platform::ScriptedOnDeviceModel>(clock),
                                     platform::SystemLanguageModel::UseCase::general,
                                     platform::SystemLanguageModel::Guardrails::permissiveContentTransformations),
       defaults, consent, {std::nullopt, std::nullopt, {}}}};
  CorrectionHistory history;
  platform::Observable<bool> paused{false};
};

void firstShowToFirstPaint(benchmark::State& state) {
  Desk desk;
  PaintWatch watch;
  for (auto _ : state) {
    auto controller = std::make_unique<onboarding::OnboardingWindowController>(desk.sources());
    QElapsedTimer timer;
    timer.start();
    controller->show();
    untilPainted(watch);
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
  }
  state.SetLabel("welcome page");
}
// Registered first, so that its one iteration is the program's first
// window: fonts, icons and the style are loaded cold.
BENCHMARK(firstShowToFirstPaint)
    ->Name("coldFirstShowToFirstPaint")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(firstShowToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond);

// From the page before to the page given, until the next paint.
void pageChangeToNextPaint(benchmark::State& state) {
  Desk desk;
  onboarding::OnboardingWindowController controller(desk.sources());
  controller.show();
  PaintWatch watch;
  untilPainted(watch);
  const auto page = *onboarding::onboardingPage(static_cast<int>(state.range(0)));
  const auto before = *onboarding::previous(page);
  onboarding::OnboardingView& view = *controller.window();
  for (auto _ : state) {
    state.PauseTiming();
    view.goBack(before);
    untilPainted(watch);
    state.ResumeTiming();
    QElapsedTimer timer;
    timer.start();
    view.goBack(page);
    untilPainted(watch);
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
  }
  state.SetLabel(std::string(onboarding::title(page)));
}
BENCHMARK(pageChangeToNextPaint)->DenseRange(1, 5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runWindowBenchmarks(argc, argv); }
