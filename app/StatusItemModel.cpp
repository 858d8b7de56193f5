/*
 * Adapts the application model to the status item through a struct of closures. The icon and menu
 * closures build a fresh snapshot from the model's current values on every call and keep nothing
 * in between. The observing closures only signal that something changed, so the listener has to
 * call the reading closures again to learn what. Choices travel the other way, through a switch
 * that calls the model, one of its window hooks or an action supplied by the caller. Each closure
 * first locks a weak pointer, so the status item does not own the model.
 */
#include "app/StatusItemModel.h"

#include "app/AppModel.h"
#include "app/BetaVersion.h"
#include "app/UpdateController.h"
#include "history/CorrectionReport.h"
#include "history/IssueLink.h"
#include "history/ReportEnvironment.h"
#include "platform/concurrency/Task.h"

namespace quellmar {
namespace {

std::optional<std::u16string> betaSuffix() {
  return isBetaVersion(bundleShortVersion()) ? std::optional<std::u16string>(u"Beta") : std::nullopt;
}

// Without an updater, updateWaiting and canCheckForUpdates are both false, because the pointer is
// tested before it is used. Whether updates are configured is asked of the class, so that entry
// does not depend on an updater existing.
StatusMenuState menuState(AppModel& model) {
  UpdateController* updates = model.updates();
  return StatusMenuState{
      .updatesConfigured = UpdateController::isConfigured(),
      .hasUpdater = updates != nullptr,
      .updateWaiting = updates && updates->availableUpdate().get().has_value(),
      .canCheckForUpdates = updates && updates->updater().canCheckForUpdates(),
      .header = statusHeaderText(model.leadingDownload(), model.status().get().title(), betaSuffix()),
      .leadingDownload = model.leadingDownload(),
      .isReady = model.permissions().isReady(),
      .isPaused = model.isPaused().get(),
      .triggerHint = statusTriggerHint(model.preferences().triggerDescription()),
      .canRevert = model.engine().canRevert().get(),
      .modelOverride = model.modelOverride().get(),
      .defaultModel = model.preferences().defaultModel(),
      .modelFailures = model.modelFailures().get(),
  };
}

void reportProblem(AppModel& model, const StatusItemActions& actions) {
  const std::string name(model.modelChoice().displayName());
  const auto link = issueURL(u"", problemReportBody(name, ReportEnvironment::current()));
  // A report too long for a link opens nothing.
  if (link && actions.openLink) actions.openLink(*link);
}

void perform(AppModel& model, const StatusItemActions& actions, StatusAction action,
             const std::optional<ModelChoice>& choice) {
  // There is no default case, so an action added to StatusAction does nothing until it gets a case
  // here.
  switch (action) {
    case StatusAction::revertLast: {
      // The undo runs in its own task; the menu does not wait for it.
      platform::spawn(actions.main, model.engine().revert());
      return;
    }
    case StatusAction::cancelDownload: model.stopLeadingDownload(); return;
    case StatusAction::useDefaultModel:
      // Clears the override only when one is set, so choosing the default while it is already in
      // use does not reach the model.
      if (model.modelOverride().get()) model.selectModelOverride(std::nullopt);
      return;
    case StatusAction::overrideModel:
      // An override needs its model: a call that passes no choice leaves the current selection as
      // it is.
      if (choice) model.selectModelOverride(*choice);
      return;
    case StatusAction::togglePause: model.setPaused(!model.isPaused().get()); return;
    case StatusAction::showAbout:
      // Calling an empty std::function throws, so the hooks are tested first and a choice whose
      // hook is unset does nothing.
      if (model.onShowSettings) model.onShowSettings(SettingsTab::about);
      return;
    case StatusAction::reportProblem: reportProblem(model, actions); return;
    case StatusAction::checkForUpdates:
      if (UpdateController* updates = model.updates()) updates->checkForUpdates();
      return;
    case StatusAction::showSettings:
      // Passes no tab, unlike the about entry, which names the one to open.
      if (model.onShowSettings) model.onShowSettings(std::nullopt);
      return;
    case StatusAction::showHistory:
      if (model.onShowHistory) model.onShowHistory();
      return;
    case StatusAction::showOnboarding:
      if (model.onShowOnboarding) model.onShowOnboarding();
      return;
    case StatusAction::quit:
      if (actions.requestQuit) actions.requestQuit();
      return;
  }
}

}  // namespace

StatusIconState statusIcon(const AppStatus& status, bool updateWaiting) {
  // A new AppStatus::Kind needs a row here, since the lookup below uses the row it finds without
  // testing for the end of the table.
  static constexpr std::pair<AppStatus::Kind, const char*> symbols[] = {
      {AppStatus::Kind::ready, "MenuBarIcon"},
      {AppStatus::Kind::correcting, "sparkles"},
      {AppStatus::Kind::paused, "pause.circle"},
      {AppStatus::Kind::needsSetup, "exclamationmark.triangle.fill"},
      {AppStatus::Kind::downloading, "arrow.down.circle"},
  };
  const auto found = std::ranges::find(symbols, status.kind, &std::pair<AppStatus::Kind, const char*>::first);
  // The progress is passed on only while downloading: a paused status with a progress of 0.4
  // yields none, so no ring is drawn.
  return StatusIconState{
      .symbol = found->second,
      .title = status.title(),
      .downloadProgress = status.kind == AppStatus::Kind::downloading ? std::optional(status.progress) : std::nullopt,
      .updateWaiting = updateWaiting,
  };
}

StatusItemModel statusItemModel(std::weak_ptr<AppModel> weak, StatusItemActions actions) {
  return StatusItemModel{
      .icon =
          [weak] {
            // The locked pointer is held until the closure returns, so the model cannot be
            // destroyed halfway through a read.
            const auto model = weak.lock();
            if (!model) return statusIcon(AppStatus{}, false);
            const UpdateController* updates = model->updates();
            return statusIcon(model->status().get(), updates && updates->availableUpdate().get().has_value());
          },
      .menu =
          [weak] {
            const auto model = weak.lock();
            return model ? menuState(*model) : StatusMenuState{};
          },
      .observe =
          [weak](std::function<void()> changed) {
            std::vector<platform::Subscription> watches;
            const auto model = weak.lock();
            if (!model) return watches;
            // The new value is dropped, so one generic lambda fits observables of different types.
            // Each observer gets its own copy of `changed`.
            auto tell = [changed](const auto&) { changed(); };
            // The menu reads more than the status: every input it shows is followed.
            watches.push_back(model->status().observe(tell));
            watches.push_back(model->downloads().observe(tell));
            watches.push_back(model->isPaused().observe(tell));
            watches.push_back(model->modelOverride().observe(tell));
            watches.push_back(model->engine().canRevert().observe(tell));
            watches.push_back(model->modelFailures().observe(tell));
            // The default model shown in the menu is derived from the backend and, for the local
            // one, its model, so both settings are followed.
            watches.push_back(model->preferences().backend().observe(tell));
            watches.push_back(model->preferences().localModel().observe(tell));
            // The updater is looked up once, when the subscriptions are made, so it must exist by
            // then for its changes to be heard.
            if (UpdateController* updates = model->updates()) watches.push_back(updates->availableUpdate().observe(tell));
            return watches;
          },
      .observeMessage =
          [weak](std::function<void()> changed) {
            const auto model = weak.lock();
            // With the model gone there is nothing to follow, so the caller gets an empty
            // subscription.
            if (!model) return platform::Subscription{};
            return model->engine().lastMessage().observe([changed](const auto&) { changed(); });
          },
      .lastMessage =
          [weak] {
            const auto model = weak.lock();
            return model ? model->engine().lastMessage().get() : std::nullopt;
          },
      .observeCancelButton =
          [weak](std::function<void()> changed) {
            const auto model = weak.lock();
            if (!model) return platform::Subscription{};
            return model->engine().needsCancelButton().observe([changed](const auto&) { changed(); });
          },
      .needsCancelButton =
          [weak] {
            const auto model = weak.lock();
            return model && model->engine().needsCancelButton().get();
          },
      .cancelRun =
          [weak] {
            // The cancel button takes the same path through the engine as the cancel key.
            if (const auto model = weak.lock()) model->engine().handleCancelKey();
          },
      .perform =
          [weak, actions = std::move(actions)](StatusAction action, std::optional<ModelChoice> choice) {
            if (const auto model = weak.lock()) perform(*model, actions, action, choice);
          },
  };
}

}  // namespace quellmar
