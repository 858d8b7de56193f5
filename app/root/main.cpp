#include <QApplication>
#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <variant>

#include "app/root/AppDelegate.h"
#include "app/LaunchProblem.h"
#include "app/LaunchVerb.h"
#include "app/root/LinuxDesktop.h"
#include "app/root/SingleInstance.h"
#include "app/AppModel.h"
#include "app/WindowWiring.h"
#include "history/ui/HistoryWindowController.h"
#include "onboarding/OnboardingWindowController.h"
#include "settings/SettingsWindowController.h"
#include "app/root/CorrectorRuntime.h"
#include "app/OpenURL.h"
#include "app/ProcessEnd.h"
#include "platform/concurrency/EventLoopExecutor.h"
#include "platform/accessibility/linux/AccessibilityBusStatus.h"
#include "platform/concurrency/linux/QtEventLoop.h"
#include "platform/display/Compositor.h"
#include "platform/display/linux/X11Compositor.h"
#include "platform/gnomeshell/linux/QuellmarShellExtension.h"
#include "platform/defaults/linux/JsonFileDefaults.h"
#include "platform/language/linux/Cld2LanguageRecognizer.h"
#include "platform/log/Logger.h"
#include "platform/log/linux/SystemLog.h"
#include "platform/pasteboard/ClipboardLoan.h"
#include "platform/process/CorrectionCommand.h"
#include "platform/process/linux/TerminationSignals.h"
#include "platform/spell/linux/SystemSpellChecker.h"
#include "platform/bundle/BuildInfo.h"
#include "platform/text/Utf.h"
#include "platform/util/Environment.h"
#include "platform/workspace/linux/DesktopEntryDirectory.h"
#include "platform/workspace/linux/LinkOpening.h"
#include "platform/session/SessionFacts.h"
#include "platform/session/linux/SessionProbe.h"

namespace {

using namespace quellmar;
using namespace std::chrono_literals;

// What blocking work gets to notice the request to stop before the process ends without it.
constexpr auto blockingPatience = 100ms;
// How long a start waits for the running copy to answer: a copy that is
// still starting answers once its launch is done.
constexpr auto runningCopyPatience = 20s;
// How long the setup window waits to learn whether the session has an accessibility bus.
constexpr auto accessibilityBusPatience = 250ms;
// How long a start waits for the Wayland compositor to answer.
constexpr auto compositorPatience = 2s;

using AppWindows = WindowControllers<onboarding::OnboardingWindowController, settings::SettingsWindowController,
                                     history_ui::HistoryWindowController>;

// Quellmar for GNOME Shell, offered where GNOME on Wayland draws no overlay
// without it.
std::optional<onboarding::ShellExtensionOffer> shellExtensionOffer(const platform::SessionCapabilities& session) {
  if (session.desktop() != platform::SessionDesktop::gnome || session.serves(platform::Capability::overlay))
    return std::nullopt;
  using Extension = platform::QuellmarShellExtension;
  using State = onboarding::ShellExtensionOffer::State;
  return onboarding::ShellExtensionOffer{
      .state =
          [] {
            switch (Extension::state(QDBusConnection::sessionBus())) {
              case Extension::State::notInstalled: return State::notInstalled;
              case Extension::State::waitingForLogin: return State::waitingForLogin;
              case Extension::State::running: return State::running;
              case Extension::State::outdated: return State::outdated;
            }
            return State::notInstalled;
          },
      .install = [] { return Extension::install(); },
  };
}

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
      .defaults = platform::JsonFileDefaults::standard(),
      .mainExecutor = model->mainExecutor(),
      .layout = services.keyboard,
      .hasAccessibilityService = [] { return platform::AccessibilityBusStatus::isInstalled(accessibilityBusPatience); },
      .session = model->session(),
      .shellExtension = shellExtensionOffer(model->session()),
      .desktopShortcut = model->desktopShortcut(),
      .catchCommandTriggers =
          [weak = std::weak_ptr(model)](std::function<void()> caught) {
            const auto model = weak.lock();
            return model ? model->catchCommandTriggers(std::move(caught)) : platform::Subscription();
          },
      .correctionCommand = platform::correctionCommand(),
  });
  windows->settings = std::make_shared<settings::SettingsWindowController>(*model);
  windows->historyWindow = std::make_shared<history_ui::HistoryWindowController>(
      model->history(), openCorrectionsSettings(std::weak_ptr(model)), describeModel(std::weak_ptr(model)));
  wireWindowCallbacks(*model, *windows);
  return windows;
}

// What a start does about the copy already running: none when this one
// goes on as the running copy (`instance`, none without a session bus).
std::optional<int> settleWithRunningCopy(std::optional<LaunchVerb> verb, std::unique_ptr<SingleInstance>& instance) {
  auto claim = SingleInstance::claim(platform::build_info::appID, verb, runningCopyPatience);
  if (auto* handed = std::get_if<SingleInstance::HandedOver>(&claim)) {
    if (!handed->said.empty()) std::fprintf(stderr, "%s\n", handed->said.c_str());
    return handed->exitStatus;
  }
  if (std::holds_alternative<SingleInstance::NoSessionBus>(claim)) {
    if (!verb) return std::nullopt;
    std::fputs("No running Quellmar could be reached: this session has no D-Bus session bus.\n", stderr);
    return 1;
  }
  instance = std::move(std::get<std::unique_ptr<SingleInstance>>(claim));
  if (!verb || startsQuellmar(*verb)) return std::nullopt;
  std::fputs("Quellmar is not running.\n", stderr);
  return *verb == LaunchVerb::quit ? 0 : 1;
}

int runApplication(int argc, char** argv, std::optional<LaunchVerb> verb) {
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  std::unique_ptr<SingleInstance> instance;
  if (const auto status = settleWithRunningCopy(verb, instance)) return *status;
  platform::QtEventLoop loop;  // before anything posts
  const asio::any_io_executor main = platform::EventLoopExecutor(loop);
  AppDelegate delegate({main, CorrectorRuntime::shared().clock(), [] { QCoreApplication::quit(); },
                        platform::ClipboardLoan::isOut},
                       makeAppWindows,
                       [](const std::filesystem::path& executable) {
                         return QProcess::startDetached(QString::fromStdString(executable.string()), {});
                       },
                       instance.get());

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
  const int status = QApplication::exec();
  return status != 0 ? status : delegate.exitStatus();
}

// Without a display no window can show: a running copy can still be
// reached over the bus, and the reason goes to standard error.
int runWithoutDisplay(int argc, char** argv, std::optional<LaunchVerb> verb, LaunchProblem problem) {
  QCoreApplication application(argc, argv);
  std::unique_ptr<SingleInstance> instance;
  if (const auto status = settleWithRunningCopy(verb, instance)) return *status;
  std::fprintf(stderr, "%s\n", text::toUtf8(message(problem)).c_str());
  return 1;
}

// What works in this session, probed with the bus the help needs.
std::string helpForThisSession(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  return commandLineHelp(LinuxDesktop::probe());
}

// The display the windows show on, and why there is none.
std::optional<LaunchProblem> chooseDisplay() {
  switch (platform::currentSessionType()) {
    case platform::SessionType::wayland:
      // Qt would abort without a compositor.
      if (!platform::isWaylandDisplayReachable(compositorPatience)) return LaunchProblem::waylandUnreachable;
      // A native Wayland client: under Xwayland nothing but X11 windows could be seen.
      if (platform::environmentVariable("QT_QPA_PLATFORM").empty()) setenv("QT_QPA_PLATFORM", "wayland", 1);
      return std::nullopt;
    case platform::SessionType::x11:
      // The triggers, the overlay and the field access speak X11.
      if (platform::environmentVariable("QT_QPA_PLATFORM").empty()) setenv("QT_QPA_PLATFORM", "xcb", 1);
      return std::nullopt;
    case platform::SessionType::none: return LaunchProblem::noDisplay;
  }
  return LaunchProblem::noDisplay;
}

}  // namespace

int main(int argc, char** argv) {
  // First of all: every thread started later inherits the blocked signals.
  platform::TerminationSignals::block();
  platform::installSystemLogSink();
  platform::installSharedSpellChecker(platform::systemSpellChecker);
  platform::installLanguageRecognizers([]() -> std::unique_ptr<platform::LanguageRecognizer> {
    return std::make_unique<platform::Cld2LanguageRecognizer>();
  });
  platform::installSystemApplicationDirectory(platform::desktopEntries);
  platform::installCompositorCheck(platform::isX11CompositorRunning);
  const platform::Subscription linkOpening = openLinksWith(platform::openWithXdgOpen);
  const CommandLine command = parseCommandLine(argc, argv);
  if (std::holds_alternative<CommandLine::Help>(command.request)) {
    std::fputs(helpForThisSession(argc, argv).c_str(), stdout);
    return 0;
  }
  if (std::holds_alternative<CommandLine::Version>(command.request)) {
    std::fputs(versionLine().c_str(), stdout);
    return 0;
  }
  if (const auto* wrong = std::get_if<CommandLine::Wrong>(&command.request)) {
    std::fprintf(stderr, "quellmar: %s is not an option here; \"quellmar --help\" lists them.\n", wrong->argument.c_str());
    return 2;
  }
  const auto verb = std::get<CommandLine::Run>(command.request).verb;
  if (const auto problem = chooseDisplay()) return runWithoutDisplay(argc, argv, verb, *problem);
  const int status = runApplication(argc, argv, verb);
  return endProcess(status, CorrectorRuntime::shared().pool().blocking(), blockingPatience);
}
