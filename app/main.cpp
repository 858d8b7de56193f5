#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include "app/AppDelegate.h"
#include "app/AppModel.h"
#include "app/WindowWiring.h"
#include "history/ui/HistoryWindowController.h"
#include "onboarding/OnboardingWindowController.h"
#include "settings/SettingsWindowController.h"
#include "app/CorrectorRuntime.h"
#include "app/ProcessEnd.h"
#include "platform/concurrency/EventLoopExecutor.h"
#include "platform/concurrency/linux/QtEventLoop.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/log/Logger.h"
#include "platform/log/linux/SystemLog.h"
#include "platform/pasteboard/ClipboardLoan.h"
#include "platform/process/linux/TerminationSignals.h"
#include "platform/util/Environment.h"

namespace {

using namespace quellmar;
using namespace std::chrono_literals;

// What blocking work gets to notice the request to stop before the process ends without it.
constexpr auto blockingPatience = 100ms;

using AppWindows = WindowControllers<onboarding::OnboardingWindowController, settings::SettingsWindowController,
                                     history_ui::HistoryWindowController>;

// The three window controllers (no window yet), made in the order setup,
// settings, history, with the model's window callbacks set to them.
std::shared_ptr<void> makeAppWindows(const std::shared_ptr<AppModel>& model,
                                     const AppDelegate::WindowServices& services) {
  auto windows = std::make_shared<AppWindows>();
  windows->onboarding = std::make_shared<onboarding::OnboardingWindowController>(onboarding::OnboardingSources{
      .preferences = model->preferences(),
      .permissions = model->permissions(),
      .history = model->history(),
      .isPaused = model->isPaused(),
      .trigger =
          [weak = std::weak_ptr(model)] {
            if (const auto model = weak.lock()) model->trigger();
          },
      .defaults = platform::UserDefaults::standard(),
      .workspace = services.workspace,
      .mainExecutor = model->mainExecutor(),
      .clock = services.clock,
      .layout = services.keyboard,
  });
  windows->settings = std::make_shared<settings::SettingsWindowController>(*model);
  windows->historyWindow = std::make_shared<history_ui::HistoryWindowController>(
      model->history(), openCorrectionsSettings(std::weak_ptr(model)), describeModel(std::weak_ptr(model)));
  wireWindowCallbacks(*model, *windows);
  return windows;
}

int runApplication(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  platform::QtEventLoop loop;  // before anything posts
  const asio::any_io_executor main = platform::EventLoopExecutor(loop);
  AppDelegate delegate({main, CorrectorRuntime::shared().clock(), [] { QCoreApplication::quit(); },
                        platform::ClipboardLoan::isOut},
                       makeAppWindows);

  QObject::connect(&application, &QGuiApplication::commitDataRequest, [&delegate] { delegate.requestQuit(); });

  // A termination signal that came early waits, blocked, until the launch is done.
  std::unique_ptr<platform::TerminationSignals> terminations;
  QTimer::singleShot(0, [&delegate, &terminations] {
    delegate.launch();
    auto heard = platform::TerminationSignals::create([&delegate](int) { delegate.requestQuit(); });
    if (heard)
      terminations = std::move(*heard);
    else
      platform::Logger::app().error("SIGTERM and SIGINT cannot be heard: {}", heard.error());
  });
  return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  // First of all: every thread started later inherits the blocked signals.
  platform::TerminationSignals::block();
  platform::installSystemLogSink();
  // Qt would abort without a display.
  if (platform::environmentVariable("DISPLAY").empty()) {
    std::fputs("Quellmar needs an X11 display (DISPLAY is not set).\n", stderr);
    return 1;
  }
  // The triggers, the overlay and the field access speak X11.
  if (platform::environmentVariable("QT_QPA_PLATFORM").empty()) setenv("QT_QPA_PLATFORM", "xcb", 1);
  const int status = runApplication(argc, argv);
  return endProcess(status, CorrectorRuntime::shared().pool().blocking(), blockingPatience);
}
