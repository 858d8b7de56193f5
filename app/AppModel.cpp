/*
 * Assembles the correcting core and keeps its two triggers, the double tap and the hot key, in
 * step with the permissions, the pause and the settings. Changes in those lead to armTriggers(),
 * which compares what is wanted with what `armedTriggers_` says is installed and touches only the
 * difference. A press leads to trigger(), which checks the pause and the permissions before it
 * spawns a run on the engine. The observed inputs lead to refreshStatus(), which folds them into
 * one status value. Callbacks are connected only after construction, because they need a weak
 * pointer to the finished object.
 */
#include "app/AppModel.h"

#include <utility>

#include "app/DesktopNotes.h"
#include "desktop/KeyNames.h"
#include "pipeline/CorrectionLanguage.h"
#include "pipeline/FoundationModelsCorrector.h"
#include "platform/concurrency/MainThread.h"
#include "platform/input/DesktopShortcutSetting.h"
#include "platform/log/Logger.h"
#include "platform/systemmodel/SystemLanguageModel.h"
#include "platform/text/Utf.h"

namespace quellmar {

namespace {

platform::SystemLanguageModel correctionModel(std::shared_ptr<platform::OnDeviceModel> model) {
  return {std::move(model), platform::SystemLanguageModel::UseCase::general,
          platform::SystemLanguageModel::Guardrails::permissiveContentTransformations};
}

// Awaits one run, holding the model until it has ended.
asio::awaitable<void> correcting(std::shared_ptr<AppModel> model) { co_await model->engine().correct(); }

}  // namespace

std::shared_ptr<AppModel> AppModel::create(Services services) {
  // Construction and wiring are separate steps: weak_from_this() is empty until a shared_ptr owns
  // the object, so callbacks made in the constructor would never find the model. Plain `new` is
  // used because the constructor is private and make_shared could not reach it.
  std::shared_ptr<AppModel> model(new AppModel(std::move(services)));
  model->wire();
  return model;
}

// `services_` is declared first and so filled first; the other members must read from it and not
// from the parameter, which has been moved from.
AppModel::AppModel(Services services)
    : services_(std::move(services)),
      preferences_(services_.defaults, services_.loginItems, services_.keyboard),
      permissions_({services_.mainExecutor, services_.clock, services_.accessibility,
                    correctionModel(services_.onDeviceModel), services_.defaults, services_.consent,
                    services_.installation}),
      overlay_(services_.overlayDesktop, &services_.workspace),
      updates_(services_.updateDialogs
                   ? UpdateController::forApplication(services_.mainExecutor, services_.defaults,
                                                      *services_.updateDialogs, services_.makeUpdater)
                   : nullptr),
      modifierTaps_(services_.rawInput),
      hotKey_(services_.hotKeys) {
  // The first corrector, on the preferred languages; the rebuild at the end
  // of wire() replaces it before any trigger can arrive.
  auto first = FoundationModelsCorrector::create(services_.pool, services_.clock, services_.onDeviceModel,
                                                 LanguageDetector{preferredLanguages()}, true);
  desktop::FieldAccess access{services_.accessibility, services_.workspace, services_.pasteboard,
                              services_.syntheticKeys, services_.rawInput, services_.clock, services_.ownProcess};
  access.pasteUnavailable = pasteUnavailableReason(services_.session);
  // The overlay, preferences, history and unknown words given to the engine are declared before
  // `engine_`, so the model drops its hold on the engine before it destroys them.
  engine_ = CorrectionEngine::create(
      {services_.mainExecutor, access, overlay_, preferences_, history_, unknownWords_, services_.hotKeys},
      std::move(first));
}

AppModel::~AppModel() = default;

void AppModel::wire() {
  const std::weak_ptr<AppModel> weak = weak_from_this();
  // Weak, because these callbacks are stored in the model's own members; a shared pointer in them
  // would be a cycle that keeps the model alive for good.
  const auto onTrigger = [weak] {
    if (const auto model = weak.lock()) model->trigger();
  };
  modifierTaps_.onDoubleTap = onTrigger;
  hotKey_.onFire = onTrigger;
  const auto onArm = [weak] {
    if (const auto model = weak.lock()) model->armTriggers();
  };
  permissions_.onChange = onArm;
  preferences_.onTriggersChanged = onArm;
  if (auto* shortcut = services_.desktopShortcut)
    autostartWatch_ = preferences_.launchAtLogin().observe([shortcut](const LaunchAtLogin& now) {
      // Only the change to off takes the shortcut away, and only when it is there. The raw pointer
      // may be captured because the services outlive the model.
      if (now != LaunchAtLogin::off || !shortcut->isAdded().get()) return;
      if (auto removed = shortcut->remove(); !removed)
        platform::Logger::app().error("Could not remove the desktop's shortcut: {}", removed.error());
    });
  preferences_.onCorrectorChanged = [weak] {
    if (const auto model = weak.lock()) model->configureCorrector();
  };
  preferences_.onHistoryRetentionChanged = [weak] {
    if (const auto model = weak.lock()) model->history_.setRetention(model->preferences_.historyRetention().get());
  };
  // The callback above covers later changes only, so the stored retention is applied once by hand.
  history_.setRetention(preferences_.historyRetention().get());

  const auto onStatusInput = [weak](const auto&) {
    if (const auto model = weak.lock()) model->refreshStatus();
  };
  // The subscriptions are kept in `statusInputs_` so that they last as long as the model. A new
  // input to refreshStatus() needs an observer here too, or the status goes stale when it changes.
  statusInputs_.push_back(permissions_.isAccessibilityTrusted().observe(onStatusInput));
  statusInputs_.push_back(permissions_.modelAvailability().observe(onStatusInput));
  statusInputs_.push_back(isPaused_.observe(onStatusInput));
  statusInputs_.push_back(downloads_.observe(onStatusInput));
  statusInputs_.push_back(engine_->isRunning().observe(onStatusInput));
  refreshStatus();

  armTriggers();
  // Once it is known to be missing, the trust arms the triggers too (see armTriggers).
  platform::spawn(services_.mainExecutor, [](std::weak_ptr<AppModel> weak) -> asio::awaitable<void> {
    // The weak pointer is a parameter, which the coroutine's frame keeps. A capture would live in
    // the lambda object, which is gone once the spawning statement ends.
    asio::awaitable<void> read;
    if (const auto model = weak.lock())
      read = model->permissions_.firstRead();  // the read itself outlives the model
    else
      co_return;
    // No strong pointer is held across this wait, so a slow first read does not keep the model
    // alive; it is looked up again afterwards.
    co_await std::move(read);
    // Trust that came is a change, which armed them already.
    const auto model = weak.lock();
    // Trust that was false before the read and is false after it may bring no change callback, yet
    // hasReadTrust() now lets armTriggers() arm, so it is called by hand.
    if (model && !model->permissions_.isAccessibilityTrusted().get()) model->armTriggers();
  }(weak_from_this()));
  configureCorrector();
}

void AppModel::setPaused(bool paused) {
  platform::assertMainThread();
  // Set before arming, because armTriggers() reads it: while paused the wanted set stays empty and
  // both triggers are taken down.
  isPaused_.set(paused);
  armTriggers();
}

void AppModel::armTriggers() {
  platform::assertMainThread();
  // Built from nothing on each call, then compared with `armedTriggers_`. With only the double tap
  // armed and both wanted, just the hot key is registered. Trust that is granted while the model
  // is not ready meets neither half of `canAnswer`, so nothing is armed then.
  ArmedTriggers wanted;
  // Without Accessibility the triggers stay armed, so that a press says how to allow it.
  const bool canAnswer =
      permissions_.isReady() || (permissions_.hasReadTrust() && !permissions_.isAccessibilityTrusted().get());
  // A trigger the session cannot serve stays unarmed; the session's choice says why.
  if (canAnswer && !isPaused_.get()) {
    if (preferences_.isDoubleTapEnabled().get() && session().serves(platform::Capability::doubleTap))
      wanted.insert(ArmedTriggers::doubleTap);
    if (preferences_.isHotKeyEnabled().get() && session().serves(platform::Capability::globalShortcut))
      wanted.insert(ArmedTriggers::hotKey);
  }
  // A changed shortcut goes first, so that the new one is registered below.
  if (wanted.contains(ArmedTriggers::hotKey) && armedTriggers_.contains(ArmedTriggers::hotKey) &&
      hotKey_.shortcut != preferences_.hotKey().get()) {
    // Dropping the hot key from `armedTriggers_` makes the sets differ. With both armed and the
    // shortcut changed, both are wanted but only the double tap still counts as armed, so
    // armHotKey() registers the new shortcut. Otherwise the equal sets would return early and the
    // old one would stay.
    hotKey_.hotKey.unregister();
    hotKey_.shortcut.reset();
    armedTriggers_.remove(ArmedTriggers::hotKey);
  }
  // Must come before the early return: a new modifier key alone leaves the wanted set unchanged.
  modifierTaps_.setModifier(preferences_.doubleTapModifier().get());
  if (wanted == armedTriggers_) return;

  armDoubleTap(wanted);
  armHotKey(wanted);
  // Recorded after both helpers, which remove from `wanted` what they could not install, so the
  // set names what is really armed and a refused trigger is tried again on the next call.
  armedTriggers_ = wanted;
  platform::Logger::app().info("Triggers armed: {}", armedTriggers_.rawValue());
}

void AppModel::armDoubleTap(ArmedTriggers& wanted) {
  const bool want = wanted.contains(ArmedTriggers::doubleTap);
  const bool armed = armedTriggers_.contains(ArmedTriggers::doubleTap);
  if (!want && armed) modifierTaps_.stop();
  // Monitors that are already there are not added a second time, which would hear each event
  // twice.
  if (!want || armed || !modifierTaps_.monitors().empty()) return;
  modifierTaps_.addMonitors(platform::maskOf(platform::RawEventKind::flagsChanged),
                            modifierTaps_.flagsChangedHandler());
  // Read before the mouse monitors are added. Afterwards the list could hold a mouse monitor alone
  // and hide that the modifier keys are not heard.
  const bool hearsModifiers = !modifierTaps_.monitors().empty();
  modifierTaps_.addMonitors(platform::maskOf(platform::RawEventKind::mouseDown), modifierTaps_.interruptionHandler());
  if (hearsModifiers) return;
  // Without the modifier keys the double tap can never fire.
  modifierTaps_.stop();
  wanted.remove(ArmedTriggers::doubleTap);
  platform::Logger::app().error("The double tap is not armed: its key monitor could not be installed");
}

void AppModel::armHotKey(ArmedTriggers& wanted) {
  const bool want = wanted.contains(ArmedTriggers::hotKey);
  const bool armed = armedTriggers_.contains(ArmedTriggers::hotKey);
  if (!want && armed) {
    hotKey_.hotKey.unregister();
    hotKey_.shortcut.reset();
  }
  if (!want || armed) return;
  const auto shortcut = preferences_.hotKey().get();
  const std::weak_ptr<AppModel> weak = weak_from_this();
  // The handler is held by the registration, so it reaches the model weakly.
  const bool registered = hotKey_.hotKey.registerHotKey(shortcut.keyCode, shortcut.modifiers, [weak] {
    if (const auto model = weak.lock()) model->hotKey_.handleFire();
  });
  if (registered) {
    // Remembered only on success; armTriggers() compares this value with the setting to notice a
    // changed shortcut.
    hotKey_.shortcut = shortcut;
    return;
  }
  // Left out of the armed set, the hot key is registered anew at the next armTriggers(), and a
  // second refusal is reported again.
  wanted.remove(ArmedTriggers::hotKey);
  engine_->report(text::fromUtf8(shortcutDisplayString(shortcut, services_.keyboard) + " is already used by another app."),
                  "Hot key registration refused");
}

void AppModel::trigger() {
  platform::assertMainThread();
  // The pause is checked before the permissions, so a paused application only says so and does not
  // open the setup window.
  if (isPaused_.get()) {
    engine_->report(u"Quellmar is paused.", "Ignored a trigger while paused");
    return;
  }
  if (!permissions_.isReady()) {
    engine_->report(permissions_.isAccessibilityTrusted().get() ? u"Quellmar cannot correct until its model is ready."
                                                                : u"Quellmar cannot read text until you allow Accessibility.",
                    "Ignored a trigger while a permission was missing");
    if (onShowOnboarding) onShowOnboarding();
    return;
  }
  // A trigger during a run reaches the engine, whose gate ignores it.
  platform::spawn(services_.mainExecutor, correcting(shared_from_this()));
}

void AppModel::triggerFromCommand() {
  platform::assertMainThread();
  // A catcher takes the command ahead of the checks in trigger(), so it hears it even while paused
  // or before the permissions are given.
  if (commandCatcher_) {
    platform::Logger::app().info("A correction asked for by a command was caught");
    // A copy: the catcher may end its subscription.
    const auto caught = commandCatcher_;
    (*caught)();
    return;
  }
  trigger();
}

platform::Subscription AppModel::catchCommandTriggers(std::function<void()> caught) {
  platform::assertMainThread();
  auto catcher = std::make_shared<std::function<void()>>(std::move(caught));
  commandCatcher_ = catcher;
  const std::weak_ptr<AppModel> weak = weak_from_this();
  // The comparison protects a newer catcher. If A is replaced by B and A's subscription ends
  // afterwards, A's weak pointer no longer matches `commandCatcher_`, and B stays. The weak
  // pointer also leaves `commandCatcher_` as the owner of the callback.
  return platform::Subscription([weak, held = std::weak_ptr(catcher)] {
    const auto model = weak.lock();
    if (model && model->commandCatcher_ == held.lock()) model->commandCatcher_.reset();
  });
}

void AppModel::refreshStatus() {
  // The order of the tests is the precedence: missing setup hides a pause, a pause hides a
  // download, and a download hides a run. With a download at 0.4 while paused, the status is
  // paused. When no test holds, the default status stands.
  AppStatus status;
  if (!permissions_.isReady())
    status.kind = AppStatus::Kind::needsSetup;
  else if (isPaused_.get())
    status.kind = AppStatus::Kind::paused;
  else if (const auto leading = leadingDownload())
    status = AppStatus::downloading(leading->second);
  else if (engine_->isRunning().get())
    status.kind = AppStatus::Kind::correcting;
  status_.set(status);
}

std::optional<std::pair<LocalModel, double>> AppModel::leadingDownload() const {
  // Strictly greater, so an equal fraction does not displace an earlier model: 0.4, 0.7, 0.7 gives
  // the second. A download at 0 still counts, and no downloads give an empty result.
  std::optional<std::pair<LocalModel, double>> leading;
  for (const auto& [model, progress] : downloads_.get())
    if (!leading || progress > leading->second) leading = {model, progress};
  return leading;
}

}  // namespace quellmar
