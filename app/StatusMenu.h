#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pipeline/LocalModel.h"
#include "pipeline/ModelLoadFailure.h"
#include "pipeline/ModelChoice.h"

namespace quellmar {

// What a status menu entry does when chosen.
enum class StatusAction {
  checkForUpdates,
  cancelDownload,
  showOnboarding,
  revertLast,
  showHistory,
  useDefaultModel,
  overrideModel,
  togglePause,
  showSettings,
  reportProblem,
  showAbout,
  quit,
};

// One entry of the status menu, as data: the tray's QMenu is built from it.
struct StatusMenuEntry {
  enum class Kind { action, label, separator, submenu };
  enum class Role { none, header, stopDownload };

  Kind kind = Kind::action;
  std::u16string title;
  bool enabled = true;
  bool visible = true;
  bool checkable = false;
  bool checked = false;
  bool exclusive = false;             // one of its menu's one-of choices (a radio item)
  std::optional<StatusAction> action;
  std::optional<ModelChoice> choice;  // overrideModel's model
  bool badge = false;                 // shows the update badge image
  Role role = Role::none;
  std::vector<StatusMenuEntry> submenu;
  friend bool operator==(const StatusMenuEntry&, const StatusMenuEntry&) = default;
};

// What the menu shows, read from the model when the menu opens.
struct StatusMenuState {
  bool updatesConfigured = false;                // the bundle has update keys
  bool hasUpdater = false;                       // the model has an UpdateController
  bool updateWaiting = false;                    // its availableUpdate is present
  bool canCheckForUpdates = false;               // its updater can check now
  std::u16string header;                         // statusHeaderText
  std::optional<std::pair<LocalModel, double>> leadingDownload;
  bool isReady = false;                          // the permissions are ready
  bool isPaused = false;
  std::optional<std::u16string> triggerHint;
  bool canRevert = false;
  std::optional<ModelChoice> modelOverride;
  ModelChoice defaultModel = ModelChoice::appleOnDevice();
  std::map<LocalModel, ModelLoadFailure> modelFailures;  // the last download or load of each that failed
  friend bool operator==(const StatusMenuState&, const StatusMenuState&) = default;
};

// The whole menu, in order, for `state`.
std::vector<StatusMenuEntry> statusMenuEntries(const StatusMenuState& state);

// The menu's header, the state: the leading download with its percent
// ("starting…" at first), else the status title, with " · Beta" for a beta.
// A message is said once, under the icon; the header never keeps an old one.
std::u16string statusHeaderText(const std::optional<std::pair<LocalModel, double>>& leadingDownload,
                                const std::u16string& statusTitle, const std::optional<std::u16string>& betaSuffix);

// "<trigger description> to fix"; none when both triggers are off.
std::optional<std::u16string> statusTriggerHint(const std::optional<std::u16string>& triggerDescription);

// The download size shown beside a local model that is not downloading.
std::u16string downloadSizeText(LocalModel model);

}  // namespace quellmar
