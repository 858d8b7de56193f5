/*
 * Brings the application up in one pass and leads quit requests to a single quit sequence.
 * launch() makes the desktop first, then the model out of references into that desktop, then the
 * windows and the status item built on the model; a session without a usable desktop ends the
 * launch before these exist. A coroutine spawned last waits for the first accessibility answer and
 * then decides whether setup opens. A relaunch starts the other executable and quits through the
 * same sequence as the menu.
 */
#include "app/AppDelegate.h"

#include <QProcess>
#include <QString>

#include <unistd.h>

#include <cstdio>

#include "app/AppModel.h"
#include "app/CorrectorRuntime.h"
#include "app/LinuxDesktop.h"
#include "app/SetupAtLaunch.h"
#include "app/StatusItemController.h"
#include "app/StatusItemModel.h"
#include "platform/concurrency/Task.h"
#include "pipeline/SharedOnDeviceModel.h"
#include "platform/bundle/BuildInfo.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/log/Logger.h"
#include "platform/loginitem/LoginItemService.h"
#include "platform/text/Utf.h"
#include "platform/workspace/LinkOpening.h"

namespace quellmar {
namespace {

// The trust is read over the accessibility bus after the launch has begun,
// so the decision waits for that first answer (itself bounded).
asio::awaitable<void> openSetupIfNeeded(std::shared_ptr<AppModel> model) {
  co_await model->permissions().firstRead();
  // The lambda borrows `model` from the coroutine's frame, which keeps it until the coroutine
  // ends, so the reference is good for the call below.
  const auto trusted = [&model] { return model->permissions().isAccessibilityTrusted().get(); };
  if (opensSetupAtLaunch(platform::UserDefaults::standard(), trusted) && model->onShowOnboarding)
    model->onShowOnboarding();
}

}  // namespace

// Members are initialized in the order the header declares them, so `main_` and `clock_` are read
// from `quitServices` before `quit_` moves it away. Declaring `quit_` above them would break that.
AppDelegate::AppDelegate(QuitSequence::Services quitServices, MakeWindows makeWindows)
    : main_(quitServices.mainExecutor),
      clock_(quitServices.clock),
      quit_(std::move(quitServices)),
      updateDialogs_(platform::build_info::version),
      makeWindows_(std::move(makeWindows)) {}

// Defined here because the header only forward-declares LinuxDesktop and StatusItemController, and
// a unique_ptr needs the full type to delete. Members go in reverse order: the status item, the
// windows and this object's hold on the model before the desktop they were built on.
AppDelegate::~AppDelegate() = default;

void AppDelegate::launch() {
  // The flag is set before any work, so a launch that ended for want of a desktop is not tried
  // again by a second call either.
  if (std::exchange(launched_, true)) return;
  // Opening the settings finds an unreadable file at once; it is reported then.
  platform::UserDefaults::standard().setProblemReporter([this](const std::u16string& message) { report(message); });
  auto desktop = LinuxDesktop::create();
  if (!desktop) {
    platform::Logger::app().error("Cannot correct in this session: {}", desktop.error());
    report(u"Quellmar cannot reach the text fields of this session: " + text::fromUtf8(desktop.error()));
    return;
  }
  // Stored before the model is made, since the model's services are taken from this object and
  // must not outlive it.
  desktop_ = std::move(*desktop);
  auto& runtime = CorrectorRuntime::shared();
  model_ = AppModel::create({main_,
                             clock_,
                             platform::UserDefaults::standard(),
                             platform::LoginItemService::mainApp(),
                             desktop_->accessibility(),
                             desktop_->workspace(),
                             desktop_->pasteboard(),
                             desktop_->hotKeys(),
                             desktop_->rawInput(),
                             desktop_->syntheticKeys(),
                             desktop_->keyboard(),
                             desktop_->overlay(),
                             sharedOnDeviceModel(),
                             runtime.pool(),
                             runtime.localModelRuntime(),
                             consent_,
                             PermissionsModel::Installation::current(),
                             platform::moveToTrash,
                             getpid(),
                             desktop_->inputProblem(),
                             &updateDialogs_,
                             [this](const std::filesystem::path& executable) { relaunch(executable); },
                             [model = sharedOnDeviceModel()](const LanguageSet& languages) {
                               model->setLanguages(languages);
                             }});
  const std::weak_ptr<AppModel> weak = model_;
  // Both callbacks hold the model weakly: once it is gone, the first answers that nothing is
  // running and the second does nothing.
  quit_.setRunningCorrection({[weak] {
                                const auto model = weak.lock();
                                return model && model->engine().isRunning().get();
                              },
                              [weak] {
                                if (const auto model = weak.lock()) model->engine().cancel();
                              }});
  // The windows, made before the status item whose menu opens them.
  if (makeWindows_) windows_ = makeWindows_(model_, {desktop_->workspace(), clock_, desktop_->keyboard()});
  statusItem_ = std::make_unique<StatusItemController>(
      statusItemModel(model_, {main_, [this] { requestQuit(); },
                               [](const std::string& url) {
                                 if (auto opened = platform::openLink(url); !opened)
                                   platform::Logger::app().error("Could not open {}: {}", url, opened.error());
                               }}),
      main_, clock_);
  // Comes after makeWindows_, which sets the model's window callbacks; the coroutine opens setup
  // through one of them.
  platform::spawn(main_, openSetupIfNeeded(model_));
}

void AppDelegate::relaunch(const std::filesystem::path& executable) {
  // A detached process outlives this one. The path is passed as the program with an empty argument
  // list, so spaces in it are not split.
  if (!QProcess::startDetached(QString::fromStdString(executable.string()), {}))
    platform::Logger::app().error("Could not start {} after the update", executable.string());
  requestQuit();
}

void AppDelegate::report(const std::u16string& message) {
  // The message goes in as an argument and not as the format, so a percent sign in it is printed
  // as it stands.
  std::fprintf(stderr, "%s\n", text::toUtf8(message).c_str());
}

}  // namespace quellmar
