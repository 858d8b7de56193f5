/*
 * Brings the application up and takes it down. launch does what can be done at once and
 * finishLaunch, a coroutine, the rest: it waits for the accessibility bus, then makes the model,
 * the windows and the status item in that order, since each uses the one before. If the desktop or
 * the bus is lacking, refuseLaunch shows the problem and quits when its box is closed. Later
 * starts of the program reach the running one as verbs through perform, and messages for the user
 * go through tell, which holds them until there is a status item.
 */
#include "app/root/AppDelegate.h"

#include <unistd.h>

#include <cstdio>

#include "app/AppModel.h"
#include "app/root/CorrectorRuntime.h"
#include "app/root/LinuxDesktop.h"
#include "app/ui/NoticeBox.h"
#include "app/SetupAtLaunch.h"
#include "app/root/SingleInstance.h"
#include "app/ui/StatusItemController.h"
#include "app/StatusItemModel.h"
#include "desktop/FrontmostApplicationWaker.h"
#include "platform/concurrency/Task.h"
#include "pipeline/SharedOnDeviceModel.h"
#include "platform/bundle/BuildInfo.h"
#include "platform/concurrency/WorkPool.h"
#include "platform/defaults/linux/JsonFileDefaults.h"
#include "platform/log/Logger.h"
#include "platform/loginitem/linux/AutostartLoginItem.h"
#include "platform/text/Utf.h"
#include "platform/updates/linux/StandardUpdater.h"
#include "platform/workspace/linux/ApplicationCopies.h"
#include "platform/workspace/linux/LinkOpening.h"

namespace quellmar {
namespace {

// The trust is read over the accessibility bus after the launch has begun,
// so the decision waits for that first answer (itself bounded). The wait
// holds no model: a quit meanwhile ends the model before the desktop it
// uses, not when this frame is dropped after it.
asio::awaitable<void> openSetupIfNeeded(std::weak_ptr<AppModel> weak) {
  // The shared pointer from lock() is gone at the end of this statement, before the wait begins.
  // Awaiting in the same expression would keep the model alive throughout.
  auto firstRead = weak.lock()->permissions().firstRead();
  co_await std::move(firstRead);
  const auto model = weak.lock();
  if (!model) co_return;
  const auto trusted = [&model] { return model->permissions().isAccessibilityTrusted().get(); };
  // onShowOnboarding can be empty, since the delegate may be built without makeWindows_.
  if (opensSetupAtLaunch(platform::JsonFileDefaults::standard(), trusted) && model->onShowOnboarding)
    model->onShowOnboarding();
}

// The standard updater, which installs an update's executable through `relaunch`.
UpdateController::MakeUpdater standardUpdaters(asio::any_io_executor main,
                                               std::function<void(const std::filesystem::path&)> relaunch) {
  return [main, relaunch = std::move(relaunch)](std::string feedURL, platform::UpdateSigningKey key,
                                                platform::UpdaterDelegate& delegate,
                                                platform::UpdateUserDriver& driver) -> std::unique_ptr<platform::Updater> {
    // relaunch is copied, not moved, into each setup, so the factory can be called more than once.
    return std::make_unique<platform::StandardUpdater>(
        platform::StandardUpdater::applicationSetup(std::move(feedURL), key, relaunch), delegate, driver, main,
        platform::WorkPool::shared().blocking());
  };
}

}  // namespace

// main_ and clock_ read quitServices before quit_ takes it by move, so they must stay declared
// ahead of quit_ in the class.
AppDelegate::AppDelegate(QuitSequence::Services quitServices, MakeWindows makeWindows, StartProgram startProgram,
                         SingleInstance* instance)
    : instance_(instance),
      main_(quitServices.mainExecutor),
      clock_(quitServices.clock),
      quit_(std::move(quitServices)),
      updateDialogs_(platform::build_info::version),
      makeWindows_(std::move(makeWindows)),
      startProgram_(std::move(startProgram)) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::launch() {
  // The flag is set before any work, so a second call does nothing, even after a launch that was
  // refused.
  if (std::exchange(launched_, true)) return;
  // Opening the settings finds an unreadable file at once; it is reported then.
  platform::JsonFileDefaults::standard().setProblemReporter([this](const std::u16string& message) { report(message); });
  auto desktop = LinuxDesktop::create(main_, LinuxDesktop::probe());
  if (!desktop) return refuseLaunch(desktop.error());
  desktop_ = std::move(*desktop);
  // The remaining steps need an answer from the accessibility bus, which must be awaited, so
  // launch returns before there is a model or a status item.
  platform::spawn(main_, finishLaunch());
}

asio::awaitable<void> AppDelegate::finishLaunch() {
  // Checked before the model is made, so a refusal here leaves model_ and statusItem_ empty and
  // perform ignores verbs.
  if (!co_await LinuxDesktop::hasAccessibilityBus()) {
    platform::Logger::app().error("Cannot correct in this session: {}", rawValue(LaunchProblem::noAccessibilityBus));
    refuseLaunch(LaunchProblem::noAccessibilityBus);
    co_return;
  }
  // Browsers show their fields only once asked: each application is asked
  // as it comes to the front.
  waker_ = std::make_unique<desktop::FrontmostApplicationWaker>(main_, desktop_->accessibility(),
                                                                desktop_->workspace(), clock_, getpid());
  auto& runtime = CorrectorRuntime::shared();
  model_ = AppModel::create({main_,
                             clock_,
                             platform::JsonFileDefaults::standard(),
                             platform::AutostartLoginItem::mainApp(),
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
                             PermissionsModel::Installation::current(platform::applicationPrograms),
                             platform::moveToTrash,
                             getpid(),
                             &updateDialogs_,
                             standardUpdaters(main_, [this](const std::filesystem::path& executable) {
                               relaunch(executable);
                             }),
                             [model = sharedOnDeviceModel()](const LanguageSet& languages) {
                               model->setLanguages(languages);
                             },
                             desktop_->session(),
                             desktop_->desktopShortcut()});
  const std::weak_ptr<AppModel> weak = model_;
  // quit_ asks through weak pointers, so it does not keep the model alive. Once the model is gone,
  // no correction counts as running and cancelling does nothing.
  quit_.setRunningCorrection({[weak] {
                                const auto model = weak.lock();
                                return model && model->engine().isRunning().get();
                              },
                              [weak] {
                                if (const auto model = weak.lock()) model->engine().cancel();
                              }});
  quit_.setClipboardHandOver([this] { return desktop_->pasteboard().handOver(); });
  // The windows, made before the status item whose menu opens them.
  if (makeWindows_) windows_ = makeWindows_(model_, {desktop_->keyboard()});
  statusItem_ = std::make_unique<StatusItemController>(
      statusItemModel(model_, {main_, [this] { requestQuit(); },
                               [](const std::string& url) {
                                 if (auto opened = platform::openWithXdgOpen(url); !opened)
                                   platform::Logger::app().error("Could not open {}: {}", url, opened.error());
                               }}),
      main_, clock_, desktop_->takeMessageStages());
  // Spawned after makeWindows_, which is what gives the model its onShowOnboarding callback.
  platform::spawn(main_, openSetupIfNeeded(model_));
  if (!statusItem_->isInTray()) {
    platform::Logger::app().info("No tray host at launch");
    statusItem_->tell(u"Quellmar runs without a tray icon here: its menu items are on Quellmar\u2019s icon in your "
                      u"launcher, or run \u201cquellmar --settings\u201d.");
  }
  // statusItem_ is set by now, so tell delivers instead of queueing. The exchange empties untold_
  // first, so the loop runs over a list that nothing can add to.
  for (const auto& message : std::exchange(untold_, {})) tell(message);
  // Serving comes last because perform drops verbs until both the model and the status item exist.
  if (instance_) instance_->serve([this](LaunchVerb verb) { perform(verb); });
}

void AppDelegate::refuseLaunch(LaunchProblem problem) {
  launchProblem_ = problem;
  const std::u16string text(message(problem));
  // Also written to stderr, so that a start from a terminal shows the reason there.
  std::fprintf(stderr, "%s\n", text::toUtf8(text).c_str());
  showNotice(QMessageBox::Critical, text);
  // Must follow showNotice, which makes the box. The quit waits until the user has closed it, or
  // the message would vanish with the process.
  QObject::connect(notice_.get(), &QMessageBox::finished, [this] { requestQuit(); });
}

void AppDelegate::showNotice(QMessageBox::Icon icon, const std::u16string& text) {
  // There is one notice at a time: a new box takes the place of the one held before.
  notice_ = makeNoticeBox(icon, text);
  notice_->show();
  notice_->raise();
  notice_->activateWindow();
}

void AppDelegate::perform(LaunchVerb verb) {
  if (!model_ || !statusItem_) return;
  switch (verb) {
    case LaunchVerb::settings: statusItem_->perform(StatusAction::showSettings); return;
    case LaunchVerb::history: statusItem_->perform(StatusAction::showHistory); return;
    case LaunchVerb::setup: statusItem_->perform(StatusAction::showOnboarding); return;
    case LaunchVerb::correct:
      platform::Logger::app().info("Correction asked for by a later start");
      // Unlike the other verbs, this one goes straight to the model instead of through a menu
      // action, and the desktop is told first that a correction was asked for.
      desktop_->noteCorrectionAsked();
      model_->triggerFromCommand();
      return;
    case LaunchVerb::undo: statusItem_->perform(StatusAction::revertLast); return;
    case LaunchVerb::pause:
    case LaunchVerb::resume:
      // The menu action only toggles, so a verb that asks for the present state must stop here. A
      // second pause while paused compares true with true and returns; without this it would
      // resume. Resume while running compares false with false and returns too.
      if (model_->isPaused().get() == (verb == LaunchVerb::pause)) return;
      statusItem_->perform(StatusAction::togglePause);
      // Without a tray no icon shows the pause: the way back is said.
      if (verb == LaunchVerb::pause && !statusItem_->isInTray()) {
        platform::Logger::app().info("Paused without a tray icon");
        statusItem_->tell(u"Quellmar is paused. Resume it from Quellmar\u2019s icon in your launcher, or run "
                          u"\u201cquellmar --resume\u201d.");
      }
      return;
    case LaunchVerb::quit: statusItem_->perform(StatusAction::quit); return;
  }
}

void AppDelegate::relaunch(const std::filesystem::path& executable) {
  // The new copy must find the name free and the shortcut ungrabbed, or it
  // would hand itself over to this one, or find its shortcut taken.
  if (instance_) instance_->release();
  // Pausing is what frees the shortcut here. Like the release above, it has to come before
  // startProgram_, while this process is still running.
  if (model_) model_->setPaused(true);
  if (!startProgram_(executable))
    platform::Logger::app().error("Could not start {} after the update", executable.string());
  // This copy quits whether or not the new one started; a failed start is only logged.
  requestQuit();
}

void AppDelegate::report(const std::u16string& message) {
  // Written to stderr at once, because tell may hold the message back until the launch is
  // finished.
  std::fprintf(stderr, "%s\n", text::toUtf8(message).c_str());
  tell(message);
}

void AppDelegate::tell(const std::u16string& message) {
  // Before the status item exists the message is queued, and finishLaunch delivers it in order.
  // Afterwards it goes to the tray icon, or to a notice box when there is no tray.
  if (!statusItem_) {
    untold_.push_back(message);
    return;
  }
  if (statusItem_->isInTray())
    statusItem_->tell(message);
  else
    showNotice(QMessageBox::Information, message);
}

}  // namespace quellmar
