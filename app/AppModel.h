#pragma once

#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include "app/AppStatus.h"
#include "app/ArmedTriggers.h"
#include "app/CorrectionEngine.h"
#include "app/PermissionsModel.h"
#include "app/Preferences.h"
#include "app/SettingsTab.h"
#include "app/UpdateController.h"
#include "desktop/HotKeyMonitor.h"
#include "desktop/ModifierTapMonitor.h"
#include "desktop/OverlayController.h"
#include "history/CorrectionHistory.h"
#include "history/UnknownWords.h"
#include "pipeline/LocalModel.h"
#include "pipeline/LocalModelCorrector.h"
#include "pipeline/ModelChoice.h"
#include "pipeline/ModelLoadFailure.h"
#include "pipeline/RoutingCorrector.h"
#include "platform/concurrency/Task.h"
#include "platform/observation/Observable.h"
#include "platform/observation/Subscription.h"
#include "platform/session/SessionCapabilities.h"

namespace quellmar {

namespace platform {
class DesktopShortcutSetting;
class KeyboardMap;
class LoginItemService;
class OnDeviceModel;
class Pasteboard;
class SyntheticKeys;
class Workspace;
}  // namespace platform

// The root of the running application: it builds and owns every long-lived
// part, wires their callbacks, keeps the two triggers armed exactly when
// they should be, gates every trigger, rebuilds the corrector when the
// settings change and runs the local models' downloads. Main thread only;
// every callback it hands out holds it weakly.
class AppModel : public std::enable_shared_from_this<AppModel> {
 public:
  using Downloads = std::map<LocalModel, double>;
  using MoveToTrash = std::function<std::expected<void, std::string>(const std::filesystem::path&)>;

  // The desktop the application runs on: the Linux adapters in the
  // application, the fakes in tests. Everything referred to outlives the
  // model.
  struct Services {
    asio::any_io_executor mainExecutor;
    platform::Clock& clock;
    platform::UserDefaults& defaults;
    platform::LoginItemService& loginItems;
    platform::Accessibility& accessibility;
    platform::Workspace& workspace;
    platform::Pasteboard& pasteboard;
    platform::GlobalHotKeys& hotKeys;
    platform::RawInputMonitor& rawInput;
    platform::SyntheticKeys& syntheticKeys;
    // Names keys for the user; none without a keyboard.
    const platform::KeyboardMap* keyboard;
    OverlayDesktop& overlayDesktop;
    std::shared_ptr<platform::OnDeviceModel> onDeviceModel;
    // Where the correctors run: never the main thread.
    platform::WorkPool& pool;
    LocalModelCorrector::Runtime localModels;
    AccessibilityConsent& consent;
    PermissionsModel::Installation installation;
    MoveToTrash moveToTrash;
    // This process, whose own fields are never refused.
    pid_t ownProcess;
    // The updater's dialogs and what makes the platform's updater on them;
    // no update checks without the dialogs.
    platform::UpdateUserDriver* updateDialogs;
    UpdateController::MakeUpdater makeUpdater;
    // Tells the on-device model the languages it corrects (the detectors'
    // languages) at every rebuild of the corrector, so that it needs no
    // other language's dictionary; none for a model that does not ask.
    std::function<void(const LanguageSet&)> onDeviceLanguages = {};
    // Which of the session's ways serve the triggers, the overlay and the
    // paste.
    platform::SessionCapabilities session = platform::SessionCapabilities::x11();
    // The shortcut kept in the desktop's keyboard settings; none where the
    // desktop has none.
    platform::DesktopShortcutSetting* desktopShortcut = nullptr;
  };

  // Builds and wires every part, arms the triggers and installs the first
  // router.
  static std::shared_ptr<AppModel> create(Services services);
  ~AppModel();
  AppModel(const AppModel&) = delete;
  AppModel& operator=(const AppModel&) = delete;

  Preferences& preferences() { return preferences_; }
  PermissionsModel& permissions() { return permissions_; }
  OverlayController& overlay() { return overlay_; }
  CorrectionHistory& history() { return history_; }
  UnknownWords& unknownWords() { return unknownWords_; }
  // None unless the bundle names an update feed and its key.
  UpdateController* updates() { return updates_.get(); }
  CorrectionEngine& engine() { return *engine_; }
  const CorrectionEngine& engine() const { return *engine_; }
  // Names keys for the user; none without a keyboard.
  const platform::KeyboardMap* keyboard() const { return services_.keyboard; }
  // What the session serves, and why not where it does not.
  const platform::SessionCapabilities& session() const { return services_.session; }
  const asio::any_io_executor& mainExecutor() const { return services_.mainExecutor; }
  // The shortcut in the desktop's keyboard settings, which the setup window
  // offers to add; none where the desktop has none.
  platform::DesktopShortcutSetting* desktopShortcut() const { return services_.desktopShortcut; }

  // Pausing (and resuming) re-arms the triggers on every assignment.
  const platform::Observable<bool>& isPaused() const { return isPaused_; }
  void setPaused(bool paused);

  // Local-model downloads under way: the fraction done of each.
  const platform::Observable<Downloads>& downloads() const { return downloads_; }
  // The local models the current corrector is loading.
  const platform::Observable<std::set<LocalModel>>& loading() const { return loading_; }
  // The status menu's choice over the settings'.
  const platform::Observable<std::optional<ModelChoice>>& modelOverride() const { return modelOverride_; }
  // Why a model's last download or load came to nothing. Kept until the
  // next download or load of that model starts; a stop is no failure.
  using ModelFailure = ModelLoadFailure;
  using ModelFailures = std::map<LocalModel, ModelFailure>;
  const platform::Observable<ModelFailures>& modelFailures() const { return modelFailures_; }

  // The window callbacks: set at launch, never by the model.
  std::function<void()> onShowOnboarding;
  std::function<void(std::optional<SettingsTab>)> onShowSettings;
  std::function<void()> onShowHistory;

  // Brings the armed triggers in line with the permissions, the pause and
  // the trigger settings.
  void armTriggers();
  // The one entry of every correction.
  void trigger();
  // A correction asked for by `quellmar --correct` (what a desktop's
  // shortcut runs): a trigger, unless something catches it.
  void triggerFromCommand();
  // Hands each `quellmar --correct` to `caught` in place of a correction
  // while the subscription lives (the setup window checking that a
  // shortcut bound in the desktop arrives); the latest catcher wins.
  platform::Subscription catchCommandTriggers(std::function<void()> caught);

  // The state the status item shows; told on every change.
  const platform::Observable<AppStatus>& status() const { return status_; }
  // The download furthest on; on a tie the first model.
  std::optional<std::pair<LocalModel, double>> leadingDownload() const;

  // Builds and installs a new corrector from the settings.
  void configureCorrector();
  // The model that corrects by default.
  ModelChoice modelChoice() const;
  void selectModelOverride(std::optional<ModelChoice> choice);
  // Fetches a model that is neither on disk nor being fetched.
  void startDownload(LocalModel model);
  // Stops a download started by startDownload.
  void cancelDownload(LocalModel model);
  // "Stop Downloading": the download furthest on.
  void stopLeadingDownload();
  // Stops every load of `model`, waits for them, moves its files to the
  // Trash and drops every use of it. Fails, described, when the model's
  // folder cannot be moved to the Trash: then nothing else has changed.
  asio::awaitable<std::expected<void, std::string>> removeModel(LocalModel model);

  ArmedTriggers armedTriggers() const { return armedTriggers_; }
  ModifierTapMonitor& modifierTaps() { return modifierTaps_; }
  HotKeyMonitor& hotKey() { return hotKey_; }

 private:
  // A download started by startDownload: its corrector, what tells its
  // reports from a stopped one's, and its task.
  struct Fetcher {
    std::shared_ptr<LocalModelCorrector> corrector;
    std::uint64_t id;
    platform::Task<void> task;
  };

  explicit AppModel(Services services);
  void wire();
  void armDoubleTap(ArmedTriggers& wanted);
  void armHotKey(ArmedTriggers& wanted);
  void refreshStatus();

  // The system's preferred languages, for a corrector made before the settings count.
  static std::vector<CorrectionLanguage> preferredLanguages();
  // The languages every corrector detects: the enabled ones, else English.
  std::vector<CorrectionLanguage> detectorLanguages() const;
  // The router's local-model corrector, made on its executor; its reports
  // reach `router`'s downloads while that router is current.
  static std::shared_ptr<LocalModelCorrector> makeLocalCorrector(std::weak_ptr<AppModel> weak,
                                                                 LocalModelCorrector::Runtime runtime,
                                                                 asio::any_io_executor main, LocalModel model,
                                                                 std::vector<CorrectionLanguage> languages,
                                                                 bool appliesGuardrail, std::uint64_t router);
  // What a corrector's progress report does once it reached the main thread.
  void routerReported(std::uint64_t router, LocalModel model, std::optional<double> fraction);
  void fetcherReported(std::uint64_t fetcher, LocalModel model, std::optional<double> fraction);
  // A startDownload fetch: the weights onto the disk, then out of memory;
  // it holds the model only to tell it of a failure.
  static asio::awaitable<void> fetching(std::weak_ptr<AppModel> weak, std::shared_ptr<LocalModelCorrector> fetcher,
                                        LocalModel model, std::uint64_t id);
  // A failed preload of `model` by the fetcher `fetcher`, or by the
  // current router (none), told on the main thread. The router's is the
  // model in use: the user is told.
  void loadFailed(LocalModel model, std::optional<std::uint64_t> fetcher, LocalModelCorrector::LoadOutcome outcome);
  void forgetRouterDownloads();
  // The files a removal moves to the Trash, the model's folder first.
  std::vector<std::filesystem::path> filesOf(LocalModel model) const;
  // Waits until nothing of this process writes `model`'s files.
  asio::awaitable<void> stopLoadsOf(LocalModel model);

  Services services_;
  Preferences preferences_;
  PermissionsModel permissions_;
  OverlayController overlay_;
  CorrectionHistory history_;
  UnknownWords unknownWords_;
  std::unique_ptr<UpdateController> updates_;
  std::shared_ptr<CorrectionEngine> engine_;
  platform::Observable<bool> isPaused_{false};
  platform::Observable<Downloads> downloads_;
  platform::Observable<std::set<LocalModel>> loading_;
  platform::Observable<std::optional<ModelChoice>> modelOverride_;
  platform::Observable<ModelFailures> modelFailures_;
  std::map<LocalModel, Fetcher> fetchers_;
  ModifierTapMonitor modifierTaps_;
  HotKeyMonitor hotKey_;
  ArmedTriggers armedTriggers_;

  platform::Observable<AppStatus> status_;
  std::vector<platform::Subscription> statusInputs_;
  // Takes the desktop's shortcut away when Quellmar stops starting at login.
  platform::Subscription autostartWatch_;
  std::shared_ptr<std::function<void()>> commandCatcher_;
  // Which router is current, so that a replaced one's reports are ignored,
  // and the models it reported a download of.
  std::uint64_t router_ = 0;
  std::set<LocalModel> routerDownloads_;
  std::uint64_t nextFetcher_ = 0;
  // Replaced routers still letting go of their local models.
  std::vector<platform::Task<void>> releases_;
};

}  // namespace quellmar
